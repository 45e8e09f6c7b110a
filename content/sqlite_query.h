#pragma once

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vobi {

// One read-only statement on one database file: the file is opened read-only (never
// created), the statement prepared with its parameters bound, the rows read, and
// everything released when the object goes out of scope. Used by the content databases,
// which open, query and close their file on every call.
class SqlQuery {
public:
    using Param = std::variant<QString, int>;

    // Opens `file` (a path; passed to the engine as UTF-8) and prepares `sql` with the
    // parameters bound as ?1, ?2, ... in order. Check ok() before stepping.
    SqlQuery(const QString& file, const char* sql, const std::vector<Param>& params = {});
    ~SqlQuery();
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    bool ok() const { return stmt_ != nullptr; }

    // Advances to the next row; false at the end or on an error.
    bool next();

    // Columns of the current row. A NULL or missing column reads as "" or 0.
    QString text(int column) const;
    int integer(int column) const;

    // The engine's result code of the last open, prepare or step.
    int resultCode() const { return result_; }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int result_ = 0;
};

}  // namespace vobi
