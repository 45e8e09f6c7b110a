#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vobi {

// Word-list text files (the hard-word book's export and import format).
//
// Reading: a file that starts with a UTF-8 byte-order mark, or that is valid UTF-8 and
// holds at least one non-ASCII byte, is read as UTF-8; anything else in the ANSI code
// page. Pure ASCII reads the same either way. GBK text is almost never valid UTF-8, so a
// file written by an older version (ANSI) and one exported by this one (UTF-8) both come
// back as they were written.
enum class WordListEncoding { Ascii, Utf8, Ansi };
QString DecodeWordListText(const QByteArray& bytes, WordListEncoding* encoding = nullptr);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const QByteArray& bytes);

// The whitespace-separated tokens of a text, in order (a line "ice cream" gives two).
QStringList SplitWordTokens(const QString& text);

}  // namespace vobi
