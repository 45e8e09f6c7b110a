// Starts as the program does (the preparation made before the application object and waited
// for before any window) and prints what the first window would find, one "name value" line
// per fact. With --end-early the start ends before the application object is made.

#include "ui/window_preparation.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The font configuration is kept for the life of the process, as in the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace {

bool SvgLibraryLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Svg");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--end-early") {
        const vobi::WindowPreparation windows;
        return 0;
    }
    vobi::WindowPreparation windows;
    QApplication app(argc, argv);
    windows.ApplicationReady();
    if (argc > 1 && QByteArray(argv[1]) == "--with-help") {
        // The help runs on the worker once its preparation is done; Finish does not wait
        // for it, End does.
        std::promise<void> go;
        std::shared_future<void> released = go.get_future().share();
        std::atomic<int> helped{0};
        std::atomic<bool> onWorker{false};
        const std::thread::id ui = std::this_thread::get_id();
        windows.Finish([&, released] {
            onWorker = std::this_thread::get_id() != ui;
            released.wait();
            helped = 1;
        });
        std::printf("helped-before-release %d\n", helped.load());
        go.set_value();
        windows.End();
        std::printf("helped %d\n", helped.load());
        std::printf("on-worker %d\n", onWorker ? 1 : 0);
        std::printf("svg-loaded %d\n", SvgLibraryLoaded() ? 1 : 0);
        return 0;
    }
    windows.Finish();
    const QStringList families = QFontDatabase::families();
    const bool svgLoaded = SvgLibraryLoaded();
    std::printf("andika %d\n", families.contains(QStringLiteral("Andika")) ? 1 : 0);
    std::printf("noto-sc %d\n", families.contains(QStringLiteral("Noto Sans CJK SC")) ? 1 : 0);
    std::printf("noto-jp %d\n", families.contains(QStringLiteral("Noto Sans CJK JP")) ? 1 : 0);
    std::printf("svg-loaded %d\n", svgLoaded ? 1 : 0);
    return 0;
}
