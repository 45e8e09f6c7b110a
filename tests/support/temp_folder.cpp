/*
 * Creates throwaway folders for tests and points the program's own folders into one of them.
 */
#include "tests/support/temp_folder.h"

#include "platform/paths.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vobi::test {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/vobi test XXXXXX")) {}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    // Without this, open() fails for a name such as "app/book/stale.db", because QFile creates no
    // folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
    }
    return path;
}

QByteArray TempFolder::read(const QString& name) const {
    QFile f(file(name));
    // An unreadable or missing file gives the same empty result as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TempAppFolders::TempAppFolders() {
    QDir().mkpath(appDir());
    QDir().mkpath(dataDir());
    InitAppFolders({appDir(), dataDir()});
    SetLogFile({});
}

}  // namespace vobi::test
