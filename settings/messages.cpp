#include "settings/messages.h"

#include "platform/paths.h"
#include "platform/profile.h"

namespace vobi {

QString LoadMessageText(const QString& section, const QString& key) {
    // A message text is at most 259 characters: language files made for the program keep
    // within that, and a longer value is cut rather than shown in full.
    return GetProfileString(AppPath(QStringLiteral("language.ini")), section, key).left(259);
}

}  // namespace vobi
