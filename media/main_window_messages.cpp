/*
 * Carries message numbers from any thread to one poster function on the UI thread. The poster and
 * the window test share one mutex-guarded object; each is copied out under the lock and called
 * after its release. Delivery goes through the Qt event loop, so windows are tested and the poster
 * is looked up at delivery, not at posting.
 */
#include "media/main_window_messages.h"

#include <QApplication>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <mutex>

namespace vobi {
namespace {

struct Hooks {
    std::mutex mutex;
    MainWindowPoster poster;
    WindowOpenTest openTest;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

bool DefaultWindowOpen(const QString& windowClass) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && (widget->property("windowClass").toString() == windowClass ||
                                    widget->objectName() == windowClass)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void SetMainWindowPoster(MainWindowPoster poster) {
    std::lock_guard lock(TheHooks().mutex);
    TheHooks().poster = std::move(poster);
}

void SetWindowOpenTest(WindowOpenTest test) {
    std::lock_guard lock(TheHooks().mutex);
    TheHooks().openTest = std::move(test);
}

bool IsWindowOpen(const QString& windowClass) {
    WindowOpenTest test;
    {
        // Copied so that the test runs without the lock: the mutex is not recursive, and a test
        // calling SetWindowOpenTest would otherwise deadlock.
        std::lock_guard lock(TheHooks().mutex);
        test = TheHooks().openTest;
    }
    return test ? test(windowClass) : DefaultWindowOpen(windowClass);
}

void PostToMainWindow(int message, const QStringList& unlessOpen) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    // Queued even when the caller is already on the UI thread, so this returns before delivery;
    // app as the context object selects the thread.
    QMetaObject::invokeMethod(
        app,
        [message, unlessOpen] {
            for (const QString& windowClass : unlessOpen) {
                if (IsWindowOpen(windowClass)) {
                    return;
                }
            }
            MainWindowPoster poster;
            {
                std::lock_guard lock(TheHooks().mutex);
                poster = TheHooks().poster;
            }
            if (poster) {
                poster(message);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace vobi
