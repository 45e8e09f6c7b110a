#pragma once

#include <QString>

namespace vobi {

// The encoding of the escaped columns of the content databases and of the count file's
// texts: the ANSI-code-page bytes, percent-encoded except for ! ' ( ) * - . / 0-9 : A-Z
// a-z _ ~ %, then "%" written as "|", "'" as "^" and '"' as "`".
// "Book 1" <-> "Book|201". Results are limited to 4096 bytes.
QString EscapeDbText(const QString& text);
QString UnescapeDbText(const QString& text);

// Words inside file names, SQL parameters and hard-word calls carry an apostrophe as a
// backquote; lists shown to the user turn it back.
QString WordToKey(const QString& word);   // ' -> `
QString WordFromKey(const QString& key);  // ` -> '

}  // namespace vobi
