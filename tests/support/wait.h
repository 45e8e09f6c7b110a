#pragma once

// Waiting in tests that have no windows of the UI library (web pages, services).

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace vobi::test {

// Processes events until `done` is true or `timeoutMs` passed; returns done().
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace vobi::test
