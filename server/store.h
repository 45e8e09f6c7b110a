#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vobi::server {

// One SQLite database file in WAL mode, shared by all request threads. Every use holds
// the store's lock, so a read-modify-write sequence is never interleaved with another.
class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when needed) and brings the schema up to date.
    bool Open(const std::string& path, std::string* error);

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    sqlite3* db() const { return db_; }

private:
    bool Migrate(std::string* error);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

// A prepared statement with bound parameters (callers hold the store's lock).
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& BindNull(int index);

    // True while a row is available.
    bool Step();
    // Runs to completion; false on an error.
    bool Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    int ColumnCount() const { return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

// Runs a statement without parameters and results; false on an error.
bool Exec(sqlite3* db, const char* sql);

// Transaction scope: commits with Commit(), otherwise rolls back.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    bool Commit();

private:
    sqlite3* db_;
    bool open_ = false;
};

}  // namespace vobi::server
