// Shared main of the test executables: private HOME and XDG folders below the build tree,
// then a QApplication on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// Allocations that the web engine, the font configuration and the sound server client keep for the
// life of the process are reported as leaks; they are theirs.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libpulse.so\nleak:libfontconfig.so\n";
}
#endif

namespace {

void SetFolder(const char* variable, const QString& path) {
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

}  // namespace

int main(int argc, char** argv) {
    const QString home =
        QStringLiteral(VOBI_TEST_HOME_ROOT "/") + QFileInfo(QFile::decodeName(argv[0])).fileName();
    SetFolder("HOME", home);
    SetFolder("XDG_DATA_HOME", home + QStringLiteral("/data"));
    SetFolder("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    SetFolder("XDG_CACHE_HOME", home + QStringLiteral("/cache"));
    SetFolder("XDG_RUNTIME_DIR", home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VOBI_SOURCE_DIR", VOBI_TEST_SOURCE_DIR);
    qputenv("VOBI_BINARY_DIR", VOBI_TEST_BINARY_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The web engine refuses to start as root with its sandbox on; tests only.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
