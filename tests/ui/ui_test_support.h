#pragma once

// Helpers shared by the UI tests: the built skin package, event pumping and clicks.

#include "ui/skin_package.h"
#include "ui/window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace vobi::test {

inline QString BuiltSkinPackage() {
    return QDir(qEnvironmentVariable("VOBI_BINARY_DIR"))
        .filePath(QStringLiteral("skin/default.skin"));
}

// Opens the skin package the build made, with no override folder.
inline void UseBuiltSkin() {
    SkinPackage::Instance().SetOverrideFolder(QString());
    ASSERT_TRUE(SkinPackage::Instance().Open(BuiltSkinPackage()))
        << BuiltSkinPackage().toStdString();
}

// Processes events until `done` is true or `ms` passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A left click at a point of the window, as Qt mouse events.
inline void ClickAt(WindowImplBase& w, QPoint pt) {
    QWidget* host = w.GetHostWidget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pt), host->mapToGlobal(QPointF(pt)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pt), host->mapToGlobal(QPointF(pt)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(host, &release);
}

inline void ClickControl(WindowImplBase& w, const QString& name) {
    w.GetManager().UpdateLayout();
    CControlUI* c = w.FindControl(name);
    ASSERT_NE(c, nullptr) << name.toStdString();
    ClickAt(w, c->GetPos().center());
}

}  // namespace vobi::test
