#include "content/sqlite_query.h"

#include <sqlite3.h>

namespace vobi {

SqlQuery::SqlQuery(const QString& file, const char* sql, const std::vector<Param>& params) {
    // Without the create flag, so that a missing file is reported instead of created; no
    // mutex, since a connection never leaves the calling thread. Writable where the file is
    // (the engine falls back to reading only where it is not), so that a journal left by an
    // interrupted write is rolled back instead of failing every read; the statements
    // themselves are kept from writing.
    if (file.isEmpty()) {  // the engine would open a private temporary database
        result_ = SQLITE_CANTOPEN;
        return;
    }
    const QByteArray name = file.toUtf8();
    result_ = sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr);
    if (result_ != SQLITE_OK) {
        return;
    }
    // A file another connection is writing (the hard-word book) is waited for, not failed on.
    sqlite3_busy_timeout(db_, 3000);
    result_ = sqlite3_exec(db_, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    if (result_ != SQLITE_OK) {
        return;
    }
    result_ = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
    if (result_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    int index = 1;
    for (const Param& param : params) {
        if (const auto* value = std::get_if<int>(&param)) {
            result_ = sqlite3_bind_int(stmt_, index, *value);
        } else {
            const QByteArray utf8 = std::get<QString>(param).toUtf8();
            result_ = sqlite3_bind_text(stmt_, index, utf8.constData(),
                                        static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        }
        if (result_ != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            return;
        }
        ++index;
    }
}

SqlQuery::~SqlQuery() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);  // also releases the handle of a failed open
}

bool SqlQuery::next() {
    if (stmt_ == nullptr) {
        return false;
    }
    result_ = sqlite3_step(stmt_);
    return result_ == SQLITE_ROW;
}

QString SqlQuery::text(int column) const {
    if (stmt_ == nullptr || column >= sqlite3_column_count(stmt_)) {
        return {};
    }
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return data ? QString::fromUtf8(data, bytes) : QString();
}

int SqlQuery::integer(int column) const {
    if (stmt_ == nullptr || column >= sqlite3_column_count(stmt_)) {
        return 0;
    }
    return sqlite3_column_int(stmt_, column);
}

}  // namespace vobi
