#include "server/store.h"

#include "server/private_files.h"

#include <sys/stat.h>

namespace vobi::server {

namespace {

// Each entry brings the schema from version i to i + 1; never edit a shipped entry.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE users(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    mobile TEXT NOT NULL DEFAULT '',
    source TEXT NOT NULL DEFAULT '',
    score INTEGER NOT NULL DEFAULT 0,
    red_flowers INTEGER NOT NULL DEFAULT 0,
    flowers_at INTEGER NOT NULL DEFAULT 0,
    sign_count INTEGER NOT NULL DEFAULT 0,
    baseline_rank INTEGER,
    created_at INTEGER NOT NULL
);
CREATE INDEX users_ranking ON users(red_flowers DESC, flowers_at, id);
CREATE TABLE score_log(
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    rule TEXT NOT NULL,
    unit TEXT NOT NULL DEFAULT '',
    once_key TEXT NOT NULL,
    day TEXT NOT NULL,
    points INTEGER NOT NULL,
    flowers INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    UNIQUE(user_id, once_key)
);
CREATE INDEX score_log_rule ON score_log(user_id, rule);
CREATE TABLE sms_sent(
    id INTEGER PRIMARY KEY,
    mobile TEXT NOT NULL,
    sent_at INTEGER NOT NULL
);
CREATE INDEX sms_sent_mobile ON sms_sent(mobile, sent_at);
CREATE TABLE progress(
    user_id INTEGER PRIMARY KEY REFERENCES users(id),
    book_id INTEGER NOT NULL DEFAULT 0,
    volume TEXT NOT NULL DEFAULT '',
    position TEXT NOT NULL DEFAULT '',
    updated_at INTEGER NOT NULL
);
CREATE TABLE uploads(
    user_id INTEGER PRIMARY KEY REFERENCES users(id),
    file TEXT NOT NULL,
    size INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE TABLE reports(
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    query TEXT NOT NULL,
    remote TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE feedback(
    id INTEGER PRIMARY KEY,
    content TEXT NOT NULL,
    contact TEXT NOT NULL,
    product TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql",
    // Each code opens one recovery and one phone change.
    R"sql(
ALTER TABLE users ADD COLUMN recovered_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN mobile_changed_at INTEGER NOT NULL DEFAULT 0;
)sql",
};

}  // namespace

Store::~Store() {
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
    }
}

bool Store::Open(const std::string& path, std::string* error) {
    // Accounts live here: the file is the service user's alone, and SQLite gives the -wal
    // and -shm files it creates the database file's mode (older ones are narrowed).
    if (!MakePrivateFile(path)) {
        if (error != nullptr) {
            *error = "cannot create the database file " + path;
        }
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        ::chmod((path + suffix).c_str(), 0600);
    }
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error != nullptr) {
            *error = db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open the database";
        }
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, "PRAGMA synchronous=NORMAL") ||
        !Exec(db_, "PRAGMA foreign_keys=ON")) {
        if (error != nullptr) {
            *error = sqlite3_errmsg(db_);
        }
        return false;
    }
    return Migrate(error);
}

bool Store::Migrate(std::string* error) {
    Statement version(db_, "PRAGMA user_version");
    int current = version.Step() ? static_cast<int>(version.Int(0)) : 0;
    const int target = static_cast<int>(std::size(kMigrations));
    if (current > target) {
        if (error != nullptr) {
            *error = "the database was written by a newer service (schema " +
                     std::to_string(current) + ")";
        }
        return false;
    }
    for (; current < target; ++current) {
        Transaction transaction(db_);
        const std::string bump = "PRAGMA user_version=" + std::to_string(current + 1);
        if (!Exec(db_, kMigrations[current]) || !Exec(db_, bump.c_str()) || !transaction.Commit()) {
            if (error != nullptr) {
                *error = sqlite3_errmsg(db_);
            }
            return false;
        }
    }
    return true;
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    if (stmt_ != nullptr &&
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (stmt_ != nullptr) {
        sqlite3_bind_null(stmt_, index);
    }
    return *this;
}

bool Statement::Step() {
    if (stmt_ == nullptr || failed_) {
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        failed_ = true;
    }
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    return stmt_ != nullptr && !failed_;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text != nullptr ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::Transaction(sqlite3* db) : db_(db) {
    open_ = Exec(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) {
        Exec(db_, "ROLLBACK");
    }
}

bool Transaction::Commit() {
    if (!open_) {
        return false;
    }
    open_ = false;
    if (Exec(db_, "COMMIT")) {
        return true;
    }
    Exec(db_, "ROLLBACK");
    return false;
}

}  // namespace vobi::server
