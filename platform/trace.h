#pragma once

#include "platform/format.h"

#include <QLoggingCategory>
#include <QString>

namespace vobi {

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

// Progress lines for developers: at most 511 characters, sent to the debug output
// (category "vobi.trace" on stderr). Never written to a file.
void DebugTrace(const QString& message);

template <typename A0, typename... A>
void DebugTrace(const QString& format, A0&& a0, A&&... args) {
    DebugTrace(FormatPrintf(format, {FormatArg(a0), FormatArg(args)...}));
}

// The program log (ftlog.log in the application-data folder; SetLogFile changes it).
void SetLogFile(const QString& path);
QString LogFile();

// Appends "HH:MM:SS-message\r\n" in the ANSI code page. The message is cut to 511
// characters and the line to 528 bytes (cut on a character boundary). Fails silently.
void AppendLog(const QString& message);

template <typename A0, typename... A>
void AppendLog(const QString& format, A0&& a0, A&&... args) {
    AppendLog(FormatPrintf(format, {FormatArg(a0), FormatArg(args)...}));
}

// Appends "message\r\n" in the ANSI code page to logFile; the line is at most 256 bytes
// including the line break (the message is cut on a character boundary). Returns false
// (and writes nothing) when the file cannot be opened.
bool AppendErrorLine(const QString& logFile, const QString& message);

template <typename A0, typename... A>
bool AppendErrorLine(const QString& logFile, const QString& format, A0&& a0, A&&... args) {
    return AppendErrorLine(logFile, FormatPrintf(format, {FormatArg(a0), FormatArg(args)...}));
}

// The longest prefix of `text` whose ANSI form has at most maxBytes bytes, in that form.
QByteArray AnsiPrefix(const QString& text, qsizetype maxBytes);

}  // namespace vobi
