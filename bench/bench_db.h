#pragma once

// Small SQLite helpers the benchmarks use to build their own content databases.

#include <sqlite3.h>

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

}  // namespace bench
