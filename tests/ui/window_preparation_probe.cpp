// Starts as the program does (the preparation made before the application object and waited
// for before any window) and prints what the first window would find, one "name value" line
// per fact. With --end-early the start ends before the application object is made.

#include "ui/window_preparation.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The font configuration is kept for the life of the process, as in the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--end-early") {
        const vobi::WindowPreparation windows;
        return 0;
    }
    vobi::WindowPreparation windows;
    QApplication app(argc, argv);
    windows.ApplicationReady();
    windows.Finish();
    const QStringList families = QFontDatabase::families();
    QFile maps(QStringLiteral("/proc/self/maps"));
    const bool svgLoaded = maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Svg");
    std::printf("andika %d\n", families.contains(QStringLiteral("Andika")) ? 1 : 0);
    std::printf("noto-sc %d\n", families.contains(QStringLiteral("Noto Sans CJK SC")) ? 1 : 0);
    std::printf("noto-jp %d\n", families.contains(QStringLiteral("Noto Sans CJK JP")) ? 1 : 0);
    std::printf("svg-loaded %d\n", svgLoaded ? 1 : 0);
    return 0;
}
