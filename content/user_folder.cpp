/*
 * Turns a user name into paths below "User/" once it has passed the check for use as a single
 * folder name. The folder builders share that check and answer a bad name with "", which the file
 * builders test before appending, so no path ever shrinks to a bare "count.dll".
 */
#include "content/user_folder.h"

#include "platform/paths.h"

namespace vobi {
namespace {

constexpr qsizetype kMaxFileNameBytes = 255;

bool IsForbiddenChar(char16_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029) {
        return true;  // NUL, other control characters, line breaks
    }
    switch (c) {
        case u'/':
        case u'\\':
        case u'[':
        case u']':
        case u'=':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsValidUserFolderName(const QString& userName) {
    if (userName.isEmpty() || userName.startsWith(u'.')) {
        return false;  // also "." and ".."
    }
    for (QChar c : userName) {
        if (IsForbiddenChar(c.unicode())) {
            return false;
        }
    }
    // An unpaired surrogate has no UTF-8 form and would be replaced in the conversion, so
    // different names could end up in one folder.
    if (!userName.isValidUtf16()) {
        return false;
    }
    // Counted in bytes, not characters: 85 Chinese characters of three bytes each make 255 and
    // pass, 86 make 258 and fail.
    return userName.toUtf8().size() <= kMaxFileNameBytes;
}

QString UserFolderPath(const QString& userName) {
    if (!IsValidUserFolderName(userName)) {
        return {};
    }
    return UserDataPath(QStringLiteral("User/") + userName + u'/');
}

QString UserDataFolderPath(const QString& userName) {
    if (!IsValidUserFolderName(userName)) {
        return {};
    }
    return DataPath(QStringLiteral("User/") + userName + u'/');
}

QString UserCountFilePath(const QString& userName) {
    const QString folder = UserFolderPath(userName);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("count.dll");
}

QString UserDownFilePath(const QString& userName) {
    if (userName.isEmpty()) {
        // A visitor who never logged in: the record lies in the users folder itself.
        return DataPath(QStringLiteral("User/down.dll"));
    }
    const QString folder = UserDataFolderPath(userName);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("down.dll");
}

}  // namespace vobi
