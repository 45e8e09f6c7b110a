#pragma once

// A small book for the exam pages below a content folder: "Book 1" (id 12), volume
// "Starter" with unit 1 (apple, cat, dog, egg, fish) and unit 2 (hat, pen), and their
// meanings in word.db.

#include "tests/content/content_fixture.h"

#include <QDir>
#include <QString>

namespace vobi::test {

inline bool WriteExamBook(const QString& contentDir) {
    const QString book = contentDir + QStringLiteral("/book");
    QDir().mkpath(book);
    QStringList words = {QStringLiteral("CREATE TABLE curriculum(SME TEXT, CA INTEGER)"),
                         QStringLiteral("INSERT INTO curriculum VALUES('Starter',2)"),
                         QStringLiteral("CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, "
                                        "Format TEXT, Kind TEXT, Place INTEGER, Meaning TEXT, "
                                        "Note TEXT, Picture TEXT, Sentence TEXT, Extra TEXT, SME "
                                        "TEXT, CA INTEGER)")};
    QStringList meanings = {
        QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, "
                       "Meaning TEXT)")};
    const std::pair<const char16_t*, const char16_t*> entries[] = {
        {u"apple", u"苹果&苹果树"}, {u"cat", u"猫"},   {u"dog", u"狗"},  {u"egg", u"蛋"},
        {u"fish", u"鱼"},           {u"hat", u"帽子"}, {u"pen", u"钢笔"}};
    int id = 0;
    for (const auto& [word, meaning] : entries) {
        const int unit = id < 5 ? 1 : 2;
        words << QStringLiteral(
                     "INSERT INTO word VALUES(%1,'%2','%2','n',%1,'','','','','',"
                     "'Starter',%3)")
                     .arg(++id)
                     .arg(QString::fromUtf16(word))
                     .arg(unit);
        meanings << QStringLiteral("INSERT INTO word VALUES('%1','0','0','%2')")
                        .arg(QString::fromUtf16(word), QString::fromUtf16(meaning));
    }
    return MakeDatabase(book + QStringLiteral("/catalog.db"),
                        {QStringLiteral("CREATE TABLE root(Catalog TEXT, DbName TEXT)"),
                         QStringLiteral("INSERT INTO root VALUES('人教版','pep')"),
                         QStringLiteral("CREATE TABLE pep(Book TEXT, BookId TEXT)"),
                         QStringLiteral("INSERT INTO pep VALUES('Book|201','12')")}) &&
           MakeDatabase(book + QStringLiteral("/12.db"), words) &&
           MakeDatabase(book + QStringLiteral("/word.db"), meanings);
}

}  // namespace vobi::test
