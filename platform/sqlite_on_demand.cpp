// The SQLite entry points the program uses, loaded with the first call instead of at process
// start.
//
// No database is opened before the login window is up, and loading and relocating the library
// at process start costs the first window most of a millisecond. The functions below have
// SQLite's names and signatures, so code written against <sqlite3.h> links against them
// unchanged; each forwards to the real function, looked up once, on first use, from any thread.
// Without the library on the system every call fails the way SQLite reports a failure (no
// handle, SQLITE_CANTOPEN or SQLITE_ERROR), and the trace says why once. A program that links
// the library itself keeps using it: the lookups then find the loaded copy.

#include "platform/library_on_demand.h"

#include <sqlite3.h>

namespace vobi {
namespace {

constexpr auto kLibrary = "libsqlite3.so.0";

#define VOBI_SQLITE_FUNCTIONS(X) \
    X(sqlite3_open_v2)           \
    X(sqlite3_close)             \
    X(sqlite3_busy_timeout)      \
    X(sqlite3_exec)              \
    X(sqlite3_prepare_v2)        \
    X(sqlite3_step)              \
    X(sqlite3_reset)             \
    X(sqlite3_finalize)          \
    X(sqlite3_bind_int)          \
    X(sqlite3_bind_text)         \
    X(sqlite3_column_count)      \
    X(sqlite3_column_int)        \
    X(sqlite3_column_text)       \
    X(sqlite3_column_bytes)      \
    X(sqlite3_errcode)           \
    X(sqlite3_errmsg)            \
    X(sqlite3_errstr)            \
    X(sqlite3_sleep)             \
    X(sqlite3_backup_init)       \
    X(sqlite3_backup_step)       \
    X(sqlite3_backup_finish)

struct SqliteFunctions {
#define VOBI_DECLARE(name) decltype(&::name) name = nullptr;
    VOBI_SQLITE_FUNCTIONS(VOBI_DECLARE)
#undef VOBI_DECLARE
};

// The functions, all of them or none.
const SqliteFunctions* Sqlite() {
    return LoadFunctionsOnce<SqliteFunctions>(kLibrary, [](void* library, SqliteFunctions& f) {
#define VOBI_RESOLVE(name) &&Resolve(library, #name, f.name)
        return true VOBI_SQLITE_FUNCTIONS(VOBI_RESOLVE);
#undef VOBI_RESOLVE
    });
}

constexpr char kNotLoaded[] = "the SQLite library cannot be loaded";

}  // namespace
}  // namespace vobi

using vobi::Sqlite;

extern "C" {

int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
    const auto* f = Sqlite();
    if (!f) {
        *db = nullptr;
        return SQLITE_CANTOPEN;
    }
    return f->sqlite3_open_v2(filename, db, flags, vfs);
}

// Connections, statements and backups come from the functions here, so the library is loaded
// when they are not null; a null one is passed on, as SQLite accepts it.
int sqlite3_close(sqlite3* db) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_close(db) : SQLITE_OK;
}

int sqlite3_busy_timeout(sqlite3* db, int ms) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_busy_timeout(db, ms) : SQLITE_MISUSE;
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* argument, char** error) {
    const auto* f = Sqlite();
    if (!f) {
        if (error) {
            *error = nullptr;
        }
        return SQLITE_MISUSE;
    }
    return f->sqlite3_exec(db, sql, callback, argument, error);
}

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** statement,
                       const char** tail) {
    const auto* f = Sqlite();
    if (!f) {
        *statement = nullptr;
        return SQLITE_MISUSE;
    }
    return f->sqlite3_prepare_v2(db, sql, bytes, statement, tail);
}

int sqlite3_step(sqlite3_stmt* statement) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_step(statement) : SQLITE_MISUSE;
}

int sqlite3_reset(sqlite3_stmt* statement) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_reset(statement) : SQLITE_OK;
}

int sqlite3_finalize(sqlite3_stmt* statement) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_finalize(statement) : SQLITE_OK;
}

int sqlite3_bind_int(sqlite3_stmt* statement, int index, int value) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_bind_int(statement, index, value) : SQLITE_MISUSE;
}

int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* text, int bytes,
                      void (*destructor)(void*)) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_bind_text(statement, index, text, bytes, destructor) : SQLITE_MISUSE;
}

int sqlite3_column_count(sqlite3_stmt* statement) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_column_count(statement) : 0;
}

int sqlite3_column_int(sqlite3_stmt* statement, int column) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_column_int(statement, column) : 0;
}

const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_column_text(statement, column) : nullptr;
}

int sqlite3_column_bytes(sqlite3_stmt* statement, int column) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_column_bytes(statement, column) : 0;
}

int sqlite3_errcode(sqlite3* db) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_errcode(db) : SQLITE_CANTOPEN;
}

const char* sqlite3_errmsg(sqlite3* db) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_errmsg(db) : vobi::kNotLoaded;
}

const char* sqlite3_errstr(int code) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_errstr(code) : vobi::kNotLoaded;
}

int sqlite3_sleep(int ms) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_sleep(ms) : 0;
}

sqlite3_backup* sqlite3_backup_init(sqlite3* destination, const char* destinationName,
                                    sqlite3* source, const char* sourceName) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_backup_init(destination, destinationName, source, sourceName) : nullptr;
}

int sqlite3_backup_step(sqlite3_backup* backup, int pages) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_backup_step(backup, pages) : SQLITE_MISUSE;
}

int sqlite3_backup_finish(sqlite3_backup* backup) {
    const auto* f = Sqlite();
    return f ? f->sqlite3_backup_finish(backup) : SQLITE_OK;
}

}  // extern "C"
