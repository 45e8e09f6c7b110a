#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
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
//   leaves a half-written file (see RemoveStaleProfileFiles for the temporary file a
//   crash can leave).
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
// Writes several keys of one section at once: the file is replaced once, as it would read
// after writing the keys one by one in the given order. Nothing is written when any key
// would be refused, or when there is none.
bool WriteProfileStrings(const QString& file, const QString& section,
                         const QList<std::pair<QString, QString>>& entries);
bool DeleteProfileKey(const QString& file, const QString& section, const QString& key);
bool DeleteProfileSection(const QString& file, const QString& section);

// A file read once, answering as the functions above would have answered at that moment,
// for code that reads many keys of one file in a row. It does not see later changes to
// the file (take a new snapshot after writing when the written keys are read again).
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const QString& file);
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot&);
    ProfileSnapshot& operator=(const ProfileSnapshot&);

    const QString& File() const { return file_; }
    QString GetString(const QString& section, const QString& key,
                      const QString& defaultValue = {}) const;
    int GetInt(const QString& section, const QString& key, int defaultValue) const;
    QList<std::pair<QString, QString>> GetSection(const QString& section) const;
    QStringList GetSectionNames() const;
    // True when the key's line already reads exactly "key=value" (the key as spelled in the
    // file): WriteProfileString(File(), section, key, value) would only write it again.
    bool WriteKeepsFile(const QString& section, const QString& key, const QString& value) const;

private:
    struct Data;
    QString file_;
    std::shared_ptr<const Data> data_;
};

// For an INI file that holds secrets (a password hash, a phone number): makes its folders
// where they are missing, with owner-only access (0700), and the file itself readable and
// writable by the owner only (0600), narrowing a file that exists with wider access. The
// writes above keep a file's mode when they replace it, so the file never becomes readable
// by others. False when the folder or the file cannot be made.
bool PreparePrivateFile(const QString& file);

// Removes the temporary files that writes of `file` left behind when the process died
// between writing and renaming them ("<file name>.XXXXXX" beside it, six letters or
// digits), when they have not been written for minAgeSeconds; returns how many were
// removed. The first write of a file in a run does this with a minute's margin, so a
// crash leaves at most one such file per file, until the file is written again.
int RemoveStaleProfileFiles(const QString& file, int minAgeSeconds);

// The integer reading rule on its own, for values that come from elsewhere.
int ParseProfileInt(const QString& text, int defaultValue);

}  // namespace vobi
