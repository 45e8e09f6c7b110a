/*
 * Gives the word tool tests a small dictionary to work on and a way to read a database back as
 * plain strings, so that a whole result can be compared with one list. A database that can't be
 * opened or a statement that can't be prepared gives an empty list, just like a query without
 * rows.
 */
#include "tests/wordtools/wordtools_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace vobi::test {

QStringList QueryRows(const QString& file, const QString& sql) {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_NULL:
                        cols.append(QStringLiteral("<null>"));
                        break;
                    case SQLITE_INTEGER:
                        // The "#" keeps the integer 5 ("#5") apart from the text "5".
                        cols.append(u'#' + QString::number(sqlite3_column_int64(stmt, i)));
                        break;
                    default:
                        cols.append(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
                }
            }
            rows.append(cols.join(u'|'));
        }
    }
    // Finalized before the close, which SQLite refuses while a statement is open; a null statement
    // is accepted.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

void WriteDictionary(const QString& file) {
    MakeDatabase(file,
                 {
                     QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)"),
                     QStringLiteral("INSERT INTO word VALUES('apple','a','b','苹果')"),
                     QStringLiteral("INSERT INTO word VALUES('ice','a','b','冰')"),
                     QStringLiteral("INSERT INTO word VALUES('cream','a','b','奶油')"),
                     QStringLiteral("INSERT INTO word VALUES('don`t','a','b','不要')"),
                     QStringLiteral("INSERT INTO word VALUES('cat','a','b','猫')"),
                 });
}

}  // namespace vobi::test
