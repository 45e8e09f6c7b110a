/*
 * Builds the SQLite files that the content tests read, and can leave one of them as an interrupted
 * write would. BuildContentFolder passes lists of SQL statements to MakeDatabase, which creates
 * one file per call, and WordRow writes the inserts for the book word tables. MakeHotJournal works
 * on a finished database that no connection is writing to, and relies on SQLite's default rollback
 * journal, kept in a file beside the database.
 */
#include "tests/content/content_fixture.h"

#include "content/db_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace vobi::test {
namespace {

// Test data only: every text is controlled here and holds no quote.
QString WordRow(int id, const QString& key, const QString& format, const QString& meaning,
                const QString& volume, int unit, const QString& col4 = QStringLiteral("7")) {
    // The call with six texts fills %2 to %7 in one pass, and the last call then puts the unit
    // into %8. That last call replaces the lowest marker left, so no text may contain a percent
    // sign followed by a digit. The col4 value goes in without quotes: 42 is stored as a number,
    // while a sentence has to bring its own SQL quotes.
    return QStringLiteral(
               "INSERT INTO word VALUES(%1,'%2','%3','%4',%5,'%6','c6','c7','c8','c9','%7',%8)")
        .arg(id)
        .arg(key, format, EscapeDbText(QStringLiteral("note ") + format), col4,
             EscapeDbText(meaning), EscapeDbText(volume))
        .arg(unit);
}

// WordRow inserts without naming columns, so these twelve columns must stay in the same order as
// its twelve values. Num is declared INTEGER, but SQLite keeps text that does not look like a
// number as text, which lets the listening file store sentences there.
const char* kWordTable =
    "CREATE TABLE word(ID INTEGER, Word TEXT, Format TEXT, Note TEXT, Num INTEGER, "
    "Meaning TEXT, C6 TEXT, C7 TEXT, C8 TEXT, C9 TEXT, SME TEXT, CA INTEGER)";

}  // namespace

// Copies the database and its journal in the middle of a transaction, lets SQLite roll back and
// close, then writes both copies back. The next connection finds a journal that no writer owns and
// must undo the change. The insert statement needs exactly one parameter, which receives the
// filler text.
bool MakeHotJournal(const QString& file, const char* insert) {
    const QString journal = file + QStringLiteral("-journal");
    QByteArray original;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            return false;
        }
        original = f.readAll();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return false;
    }
    // A tiny page cache makes the engine write changed pages into the file before the
    // transaction ends, after it has saved the old pages in the journal.
    bool ok =
        sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, insert, -1, &stmt, nullptr) == SQLITE_OK;
    // 400 rows of more than 600 bytes come to over 240,000 bytes, far more than two pages can
    // hold, so changed pages have to spill into the file before the transaction ends.
    for (int i = 0; ok && i < 400; ++i) {
        const QByteArray text = "spill" + QByteArray::number(i) + QByteArray(600, 'w');
        ok = sqlite3_bind_text(stmt, 1, text.constData(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(stmt) == SQLITE_DONE && sqlite3_reset(stmt) == SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    QByteArray midFile;
    QByteArray midJournal;
    {
        // Both files must be read while the transaction is open, because the rollback below
        // restores the database and deletes the journal.
        QFile f(file);
        QFile j(journal);
        ok = ok && f.open(QIODevice::ReadOnly) && j.open(QIODevice::ReadOnly);
        midFile = f.readAll();
        midJournal = j.readAll();
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A changed file proves that pages really spilled, and a journal that is gone proves that the
    // rollback finished. Without both, the copies would not show an interrupted write.
    ok = ok && original != midFile && !midJournal.isEmpty() && !QFile::exists(journal);
    QFile f(file);
    QFile j(journal);
    // If a check above failed, evaluation stops before the file is opened for writing, so the
    // restored database is not truncated. Both QFile objects flush and close on return, before the
    // caller opens the database again.
    return ok && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(midFile) == midFile.size() && j.open(QIODevice::WriteOnly) &&
           j.write(midJournal) == midJournal.size();
}

// An existing file is removed first, otherwise CREATE TABLE would fail on tables left from an
// earlier run. The first failing statement ends the work, but the file and the statements already
// run remain.
bool MakeDatabase(const QString& file, const QStringList& statements) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    for (const QString& sql : statements) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
    }
    sqlite3_close(db);
    return ok;
}

void BuildContentFolder(const QString& folder) {
    const QString up = QStringLiteral("三年级上册");
    const QString down = QStringLiteral("三年级下册");
    // Hostile and Ghost are listed in root without a usable table: one name contains SQL, the
    // other names a table that is never created. Listing the series therefore gives four names,
    // but only two of them lead to books.
    MakeDatabase(folder + QStringLiteral("/catalog.db"),
                 {
                     QStringLiteral("CREATE TABLE root(Catalog TEXT, DbName TEXT)"),
                     QStringLiteral("INSERT INTO root VALUES('人教版','pep')"),
                     QStringLiteral("INSERT INTO root VALUES('Oxford','oxford')"),
                     QStringLiteral("INSERT INTO root VALUES('Hostile','pep; DROP TABLE root')"),
                     QStringLiteral("INSERT INTO root VALUES('Ghost','nosuchtable')"),
                     QStringLiteral("CREATE TABLE pep(Book TEXT, BookId TEXT)"),
                     QStringLiteral("INSERT INTO pep VALUES('Book|201','12')"),
                     QStringLiteral("INSERT INTO pep VALUES('%1','13')")
                         .arg(EscapeDbText(QStringLiteral("三年级起点"))),
                     QStringLiteral("CREATE TABLE oxford(Book TEXT, BookId TEXT)"),
                     QStringLiteral("INSERT INTO oxford VALUES('Starter','20')"),
                 });
    // The CA numbers in curriculum match the units used in the word rows: 上册 has words in units 1
    // and 2, the other volumes only in unit 1. Row 4 differs in case between Word and Format,
    // which shows which column a reader returned.
    MakeDatabase(
        folder + QStringLiteral("/12.db"),
        {
            QStringLiteral("CREATE TABLE curriculum(SME TEXT, CA INTEGER)"),
            QStringLiteral("INSERT INTO curriculum VALUES('%1',2)").arg(EscapeDbText(up)),
            QStringLiteral("INSERT INTO curriculum VALUES('%1',1)").arg(EscapeDbText(down)),
            QStringLiteral("INSERT INTO curriculum VALUES('Starter',1)"),
            QString::fromLatin1(kWordTable),
            WordRow(1, QStringLiteral("apple"), QStringLiteral("apple"), QStringLiteral("苹果"), up,
                    1),
            WordRow(2, QStringLiteral("don`t"), QStringLiteral("don`t"), QStringLiteral("不要&别"),
                    up, 1),
            WordRow(3, QStringLiteral("pen"), QStringLiteral("pen"), QStringLiteral("钢笔"), up, 2),
            WordRow(4, QStringLiteral("ice cream"), QStringLiteral("Ice cream"),
                    QStringLiteral("冰淇淋"), down, 1),
            WordRow(5, QStringLiteral("cat"), QStringLiteral("cat"), QStringLiteral("猫"),
                    QStringLiteral("Starter"), 1),
        });
    // The listening file has the same word table but no curriculum. The doubled quote in Let''s is
    // SQL escaping and is stored as a single apostrophe.
    MakeDatabase(folder + QStringLiteral("/12L.db"),
                 {
                     QString::fromLatin1(kWordTable),
                     WordRow(1, QStringLiteral("apple"), QStringLiteral("apple"),
                             QStringLiteral("苹果"), up, 1, QStringLiteral("'I like apples.'")),
                     WordRow(2, QStringLiteral("let`s go"), QStringLiteral("let`s go"),
                             QStringLiteral("我们走"), up, 1, QStringLiteral("'Let''s go!'")),
                     WordRow(3, QStringLiteral("pen"), QStringLiteral("pen"),
                             QStringLiteral("钢笔"), up, 2, QStringLiteral("42")),
                 });
    // Has a volume but no word table, so the file opens and word queries fail on the statement.
    MakeDatabase(folder + QStringLiteral("/13.db"),
                 {
                     QStringLiteral("CREATE TABLE curriculum(SME TEXT, CA INTEGER)"),
                     QStringLiteral("INSERT INTO curriculum VALUES('Unit|20A',3)"),
                 });
    // The 0 in the UK column of okay marks a missing British phonetic, which GetDictionaryWord
    // reports as false.
    MakeDatabase(folder + QStringLiteral("/word.db"),
                 {
                     QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)"),
                     QStringLiteral("INSERT INTO word VALUES('apple','ˈæpl','ˈæpəl','n. 苹果')"),
                     QStringLiteral("INSERT INTO word VALUES('don`t','dəʊnt','doʊnt','aux. 不要')"),
                     QStringLiteral("INSERT INTO word VALUES('okay','0','oʊˈkeɪ','adj. 好的')"),
                     QStringLiteral("INSERT INTO word VALUES('ice cream','aɪs kriːm',"
                                    "'aɪs kriːm','n. 冰淇淋')"),
                 });
    // Two rows share the word apple and differ in Sound, so Word does not identify a single row in
    // this table.
    MakeDatabase(
        folder + QStringLiteral("/liju.db"),
        {
            QStringLiteral("CREATE TABLE word(ID INTEGER, Word TEXT, Sound TEXT, "
                           "En TEXT, Cn TEXT)"),
            QStringLiteral("INSERT INTO word VALUES(1,'apple','1','An apple.','一个苹果。')"),
            QStringLiteral("INSERT INTO word VALUES(2,'apple','0','Red apples.','红苹果。')"),
        });
}

}  // namespace vobi::test
