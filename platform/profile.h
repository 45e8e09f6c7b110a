#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vobi {

// Key-by-key access to INI ("profile") files with the semantics that stored files rely on:
// - sections and keys are compared case-insensitively; the first match counts;
// - names and values are trimmed; a value enclosed in matching quotes loses them;
// - a missing file, section or key gives the default; so does an empty value when an
//   integer is read;
// - integers read like the platform's profile reader: optional blanks and sign, then the
//   leading decimal digits; anything else reads as 0; the result wraps to 32 bits;
// - a write creates the file and the section when needed, rewrites only the line of its
//   key and keeps every other line, comment and line ending as it was;
// - the file is replaced atomically (a temporary file renamed over it), so a crash never
//   leaves a half-written file.
// Text in the file is in the ANSI code page (see codepage.h); a file that starts with a
// UTF-8 byte-order mark is read and written as UTF-8.
// Calls are safe from any thread; writes to one file from several threads do not lose
// each other's keys.

QString GetProfileString(const QString& file, const QString& section, const QString& key,
                         const QString& defaultValue = {});
int GetProfileInt(const QString& file, const QString& section, const QString& key,
                  int defaultValue);

// All key=value pairs of a section, in file order (lines without "=" give an empty value).
QList<std::pair<QString, QString>> GetProfileSection(const QString& file, const QString& section);
QStringList GetProfileSectionNames(const QString& file);

// Writes one key. Fails (returns false, writes nothing) when the folder cannot be written,
// or when the section or key is empty or would break the line structure (line breaks,
// "]" in a section, "=" in a key) or the value holds a line break.
bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);
bool WriteProfileInt(const QString& file, const QString& section, const QString& key, int value);
bool DeleteProfileKey(const QString& file, const QString& section, const QString& key);
bool DeleteProfileSection(const QString& file, const QString& section);

// The integer reading rule on its own, for values that come from elsewhere.
int ParseProfileInt(const QString& text, int defaultValue);

}  // namespace vobi
