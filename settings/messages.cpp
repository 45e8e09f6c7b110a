#include "settings/messages.h"

#include "platform/paths.h"
#include "platform/profile.h"

namespace vobi {

QString LoadMessageText(const QString& section, const QString& key) {
    // The original reads into a buffer of 260 characters.
    return GetProfileString(AppPath(QStringLiteral("language.ini")), section, key).left(259);
}

}  // namespace vobi
