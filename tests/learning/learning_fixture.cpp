/*
 * Builds a book folder of small databases and a book.ini under temporary program folders, then
 * fills the settings, the selection and the dictionary paths from it. One table of words feeds
 * both the book and the dictionary, so the two hold the same words and meanings. The order
 * matters: the temporary folders come first because bookFolder() takes its path from them, and the
 * files are written before the selection and the dictionary paths are loaded.
 */
#include "tests/learning/learning_fixture.h"

#include "content/book_selection.h"
#include "content/content_db.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "tests/wordtools/wordtools_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vobi::test {
namespace {

QString WordRow(int id, const QString& word, const QString& meaning, const QString& volume,
                int unit) {
    // The databases hold a backquote for an apostrophe, so "don't" is stored as "don`t". This also
    // keeps the quoted SQL text from ending early.
    const QString key = QString(word).replace(u'\'', u'`');
    // The first arg() uses up %1, the call with three texts fills %2 to %4, and the last one fills
    // %5. The key appears twice, as Word and as Format.
    return QStringLiteral("INSERT INTO word VALUES(%1,'%2','%2','n',0,'%3','','','','','%4',%5)")
        .arg(id)
        .arg(key, EscapeDbText(meaning), EscapeDbText(volume))
        .arg(unit);
}

}  // namespace

// The folders are the first member, so they are made before the other members and destroyed after
// them.
StudyFixture::StudyFixture() : folders(std::make_unique<TempAppFolders>()) {
    const QString book = bookFolder();
    QDir().mkpath(book);
    const QString up = QStringLiteral("三年级上册");
    const QString down = QStringLiteral("三年级下册");
    // The root row leads from the series name to the table "pep", and BookId 12 there is also the
    // name of the word database, 12.db.
    MakeDatabase(book + QStringLiteral("/catalog.db"),
                 {QStringLiteral("CREATE TABLE root(Catalog TEXT, DbName TEXT)"),
                  QStringLiteral("INSERT INTO root VALUES('人教版','pep')"),
                  QStringLiteral("CREATE TABLE pep(Book TEXT, BookId TEXT)"),
                  QStringLiteral("INSERT INTO pep VALUES('Book|201','12')")});
    struct W {
        const char16_t* word;
        const char16_t* meaning;
        // 0 puts the word in 三年级上册, another value in 三年级下册.
        int volume;
        int unit;
    };
    const W words[] = {
        {u"apple", u"苹果&苹果树", 0, 1},
        {u"banana", u"香蕉", 0, 1},
        {u"cat", u"猫", 0, 1},
        {u"dog", u"狗", 0, 1},
        {u"egg", u"蛋", 0, 1},
        {u"ice cream", u"冰淇淋", 0, 2},
        {u"don't", u"不要", 0, 2},
        {u"fish", u"鱼", 0, 2},
        {u"hat", u"帽子", 1, 1},
    };
    // CA has two meanings: in curriculum it is the number of units of a volume, in word the unit a
    // word belongs to. The first volume claims 3 units while its words stop at unit 2, which
    // leaves unit 3 empty.
    QStringList bookDb{
        QStringLiteral("CREATE TABLE curriculum(SME TEXT, CA INTEGER)"),
        QStringLiteral("INSERT INTO curriculum VALUES('%1',3)").arg(EscapeDbText(up)),
        QStringLiteral("INSERT INTO curriculum VALUES('%1',1)").arg(EscapeDbText(down)),
        QStringLiteral("CREATE TABLE word(ID INTEGER, Word TEXT, Format TEXT, Note TEXT, Num "
                       "INTEGER, Meaning TEXT, C6 TEXT, C7 TEXT, C8 TEXT, C9 TEXT, SME TEXT, CA "
                       "INTEGER)")};
    QStringList dictionary{
        QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)")};
    int id = 0;
    for (const W& w : words) {
        const QString word = QString::fromUtf16(w.word);
        const QString meaning = QString::fromUtf16(w.meaning);
        bookDb.append(WordRow(++id, word, meaning, w.volume == 0 ? up : down, w.unit));
        // For "don't" this gives the word "don`t" and the phonetic "美 [dont]". The meaning goes in
        // unescaped, unlike in the book rows, so a meaning added to the table must not contain an
        // apostrophe.
        dictionary.append(
            QStringLiteral("INSERT INTO word VALUES('%1','英 [x]','美 [%2]','%3')")
                .arg(QString(word).replace(u'\'', u'`'), QString(word).remove(u'\''), meaning));
    }
    // The && chain stops at the first database that fails. In the sentences, "apple" has two rows
    // and the Sound column takes the values 1, 0 and empty.
    const bool built =
        MakeDatabase(book + QStringLiteral("/12.db"), bookDb) &&
        MakeDatabase(book + QStringLiteral("/word.db"), dictionary) &&
        MakeDatabase(
            book + QStringLiteral("/liju.db"),
            {QStringLiteral("CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, Sound TEXT, "
                            "En TEXT, Cn TEXT)"),
             QStringLiteral(
                 "INSERT INTO word VALUES(1,'apple','1','I have an apple.','我有一个苹果。')"),
             QStringLiteral(
                 "INSERT INTO word VALUES(2,'apple','0','Apples are red.','苹果是红的。')"),
             QStringLiteral(
                 "INSERT INTO word VALUES(3,'ice cream','','I like ice cream.','我喜欢冰淇淋。')"),
             QStringLiteral("INSERT INTO word VALUES(4,'don`t','1','Don`t run!','别跑！')")});
    if (!built) {
        // ADD_FAILURE records the failure and goes on; the fatal ASSERT macros return from the
        // function and cannot be used in a constructor.
        ADD_FAILURE() << "the fixture databases could not be built";
    }

    const QString ini = book + QStringLiteral("/book.ini");
    WriteProfileString(ini, QStringLiteral("default"), QStringLiteral("choose"),
                       QStringLiteral("12"));
    WriteProfileString(ini, QStringLiteral("default"), QStringLiteral("InfoName"),
                       QStringLiteral("人教版"));
    WriteProfileString(ini, QStringLiteral("default"), QStringLiteral("Name"),
                       QStringLiteral("Book 1"));
    WriteProfileString(ini, QStringLiteral("default"), QStringLiteral("CurriculumName"), up);
    WriteProfileString(ini, QStringLiteral("default"), QStringLiteral("Curriculum"),
                       QStringLiteral("1"));
    WriteProfileString(ini, QStringLiteral("hardword"), QStringLiteral("newname"),
                       QStringLiteral("NewWord.db"));
    // The key joins book id, volume and unit number, here "12-三年级上册-1".
    WriteProfileString(ini, QStringLiteral("DyName"), QStringLiteral("12-%1-1").arg(up),
                       QStringLiteral("Unit 1 Hello!"));

    AppSettings& s = settings;
    s.configPath = DataPath(QStringLiteral("config.ini"));
    s.loggedIn = true;
    s.userName = QStringLiteral("tom");
    // Comes after the writes to book.ini, which hold the default choice it is to load.
    selection.LoadBookSelection(true, QStringLiteral("tom"));
    // "this->" is needed because the local list of SQL statements is also called dictionary.
    // BookFolder() is the free function, not the fixture's own bookFolder().
    LoadDictionaryPaths(this->dictionary, BookFolder());
}

QString StudyFixture::bookFolder() const {
    return folders->appDir() + QStringLiteral("/book");
}

}  // namespace vobi::test
