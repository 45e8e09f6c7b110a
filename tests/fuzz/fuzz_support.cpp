#include "tests/fuzz/fuzz_support.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace vobi::fuzz {

QString ScratchFolder() {
    // In memory where the system offers it: targets that write files run hundreds of times
    // faster there than on a disk shared with builds.
    static QTemporaryDir* folder =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? new QTemporaryDir(QStringLiteral("/dev/shm/vobi-fuzz-XXXXXX"))
            : new QTemporaryDir();  // lives to the end of the process
    static const QString path = folder->path();
    return path;
}

bool WriteInput(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const qint64 wrote =
        size == 0 ? 0 : file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return wrote == static_cast<qint64>(size);
}

void EnsureApplication() {
    if (QCoreApplication::instance()) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "vobi-fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // kept for the life of the process
}

void Fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

}  // namespace vobi::fuzz
