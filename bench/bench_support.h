#pragma once

// What the benchmarks share: the SQLite helpers that build their own content databases, the
// bench book (id 12, volume "三年级上册", one unit) and the skin package the build made.

#include "content/db_text.h"
#include "platform/profile.h"
#include "ui/skin_package.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace bench {

inline bool Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s\n", error ? error : "sqlite error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Runs `sql` once per word with ?1 = word, ?2 = number.
inline bool InsertWords(sqlite3* db, const char* sql, const QStringList& words) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s\n", sqlite3_errmsg(db));
        return false;
    }
    bool ok = Exec(db, "BEGIN");
    for (int i = 0; ok && i < words.size(); ++i) {
        const QByteArray w = words[i].toUtf8();
        sqlite3_bind_text(stmt, 1, w.constData(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, i + 1);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return ok && Exec(db, "COMMIT");
}

inline bool MakeDb(const QString& file, const QStringList& schema, const char* insert,
                   const QStringList& words) {
    QFile::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
        return false;
    }
    bool ok = true;
    for (const QString& s : schema) {
        ok = ok && Exec(db, s.toUtf8().constData());
    }
    ok = ok && InsertWords(db, insert, words);
    sqlite3_close(db);
    return ok;
}

// "word000", "word001", ...: the words of the bench unit.
inline QStringList BenchWords(int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) {
        words.append(QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    return words;
}

// The escaped volume name of the bench book's one volume.
inline QString BenchVolume() {
    return vobi::EscapeDbText(QStringLiteral("三年级上册"));
}

// In `book` (the content folder): the catalogue with series "Bench" and book 12 "Book 1",
// and book 12's volume with one unit of `words`. `meaning` is the SQL expression of a word's
// meaning (?1 the word, ?2 its number).
inline bool MakeBenchBook(const QString& book, const QStringList& words, const QString& meaning) {
    return MakeDb(book + QStringLiteral("/catalog.db"),
                  {QStringLiteral("CREATE TABLE root(Catalog TEXT, DbName TEXT)"),
                   QStringLiteral("INSERT INTO root VALUES('Bench','bench')"),
                   QStringLiteral("CREATE TABLE bench(Book TEXT, BookId TEXT)"),
                   QStringLiteral("INSERT INTO bench VALUES('Book|201','12')")},
                  "SELECT ?1, ?2", {}) &&
           MakeDb(book + QStringLiteral("/12.db"),
                  {QStringLiteral("CREATE TABLE curriculum(SME TEXT, CA INTEGER)"),
                   QStringLiteral("INSERT INTO curriculum VALUES('%1',1)").arg(BenchVolume()),
                   QStringLiteral("CREATE TABLE word(ID INTEGER, Word TEXT, Format TEXT, Note "
                                  "TEXT, Num INTEGER, Meaning TEXT, C6 TEXT, C7 TEXT, C8 TEXT, "
                                  "C9 TEXT, SME TEXT, CA INTEGER)")},
                  QStringLiteral("INSERT INTO word VALUES(?2, ?1, ?1, 'n', 0, %1, '', '', '', "
                                 "'', '%2', 1)")
                      .arg(meaning, BenchVolume())
                      .toUtf8()
                      .constData(),
                  words);
}

// "book.ini" of `book`: book 12, its first volume, the hard-word file name.
inline void WriteBenchBookIni(const QString& book) {
    const QString ini = book + QStringLiteral("/book.ini");
    const std::pair<const char*, QString> defaults[] = {
        {"choose", QStringLiteral("12")},
        {"InfoName", QStringLiteral("Bench")},
        {"Name", QStringLiteral("Book 1")},
        {"CurriculumName", QStringLiteral("三年级上册")},
        {"Curriculum", QStringLiteral("1")}};
    for (const auto& [key, value] : defaults) {
        vobi::WriteProfileString(ini, QStringLiteral("default"), QLatin1String(key), value);
    }
    vobi::WriteProfileString(ini, QStringLiteral("hardword"), QStringLiteral("newname"),
                             QStringLiteral("NewWord.db"));
}

// Opens the skin package the build made beside the benchmarks; says so on stderr when not.
inline bool OpenBuiltSkin(const char* bench) {
    const QString package = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../skin/default.skin"));
    if (!vobi::SkinPackage::Instance().Open(package)) {
        std::fprintf(stderr, "%s: no skin package at %s\n", bench, qPrintable(package));
        return false;
    }
    return true;
}

}  // namespace bench
