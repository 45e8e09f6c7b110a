#pragma once

#include <QString>

namespace vobi {

// The local login record "LocalInfo.dll" in the user's folder: section = user name, key
// "Pw" = a salted, slow hash of the password ("pbkdf2_sha256$iterations$salt$hash"), so
// that a user who logged in once can log in again without a connection.
QString LocalInfoPath(const QString& userName);
// The record value for a password (slow: run it off the UI thread).
QString HashLocalPassword(const QString& password);
// Constant-time check of a password against the user's record; false without a record.
bool CheckLocalLogin(const QString& userName, const QString& password);
bool WriteLocalLogin(const QString& userName, const QString& record);

}  // namespace vobi
