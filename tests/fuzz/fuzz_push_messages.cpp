// The push message file the service sends (an INI file of messages): loading every message,
// its position numbers, path macros, logo name and the action of its button.

#include "maintenance/push_messages.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    const QString file = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("message.dat"));
    if (!fuzz::WriteInput(file, data, size)) {
        return 0;
    }
    PathMacroFolders folders;
    folders.temp = QStringLiteral("/tmp/t");
    folders.program = QStringLiteral("/opt/p");
    folders.currentPath = QStringLiteral("/opt/p/bin");
    const QList<CPopMsg> messages = LoadMessageFile(file, folders);
    for (const CPopMsg& message : messages) {
        const PushAction action = ActionForClick(message);
        VOBI_FUZZ_CHECK(action.kind == PushAction::Close ||
                            action.url.startsWith(u"http://", Qt::CaseInsensitive) ||
                            action.url.startsWith(u"https://", Qt::CaseInsensitive),
                        action.url);
        const QString logo = LogoFileName(message.logoImage);
        VOBI_FUZZ_CHECK(logo.isEmpty() || IsSafeFileName(logo), logo);
        IsSafeFileName(message.id);
        ParsePositionNumbers(message.caption, 4);
    }
    return 0;
}
