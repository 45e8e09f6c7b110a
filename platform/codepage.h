#pragma once

#include <QByteArray>
#include <QString>

namespace vobi {

// The "ANSI code page": the byte encoding of INI files, log lines and the escaped texts
// of the content databases. GBK (CP936) unless configured otherwise.
QByteArray AnsiCodePage();

// Sets the code page by its iconv name. Returns false (and keeps the current one) when
// iconv does not know the name.
bool SetAnsiCodePage(const QByteArray& name);

// Conversions between text in memory and the code page. Characters the code page cannot
// hold become "?"; undecodable bytes become U+FFFD. Neither ever fails.
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);

}  // namespace vobi
