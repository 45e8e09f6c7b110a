#pragma once

#include <QString>

namespace vobi {

// One text of language.ini in the application folder (section and key compare
// case-insensitively); "" when the file or key is missing.
QString LoadMessageText(const QString& section, const QString& key);

}  // namespace vobi
