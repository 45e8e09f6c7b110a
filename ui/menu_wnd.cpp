#include "ui/menu_wnd.h"

#include "platform/trace.h"
#include "ui/list.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

namespace vobi {

QRect KeepMenuOnScreen(const QRect& menu, const QRect& work) {
    QRect r = menu;
    if (r.width() > work.width()) {
        r.moveLeft(work.left());
    } else if (r.right() > work.right()) {
        r.moveRight(work.right());
    } else if (r.left() < work.left()) {
        r.moveLeft(work.left());
    }
    if (r.height() > work.height()) {
        r.moveTop(work.top());
    } else if (r.bottom() > work.bottom()) {
        r.moveBottom(work.bottom());
    } else if (r.top() < work.top()) {
        r.moveTop(work.top());
    }
    return r;
}

CMenuWnd* CMenuWnd::Show(WindowImplBase* owner, QPoint anchor, const QString& layout) {
    auto* menu = new CMenuWnd(owner, layout);
    menu->ownerId_ = owner ? owner->WindowId() : 0;
    if (!menu->Create(owner, QString(), WindowStyle::Popup)) {
        delete menu;
        return nullptr;
    }
    if (menu->GetManager().GetRoundCorner().isEmpty()) {
        menu->GetManager().SetRoundCorner(QSize(3, 3));
    }
    QRect r(anchor + QPoint(5, -35), menu->GetHostWidget()->size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        r = KeepMenuOnScreen(r, screen->availableGeometry());
    }
    menu->MoveWindow(r.x(), r.y());
    menu->ShowWindow(true, true);
    // Closes when another window takes the focus.
    QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, menu->GetHostWidget(), [menu](QWindow* w) {
            if (w && menu->GetHostWidget() && w != menu->GetHostWidget()->windowHandle()) {
                menu->Close(0);
            }
        });
    return menu;
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == u"itemclick" || (msg.sType == u"click" && msg.pSender &&
                                      dynamic_cast<IListItemUI*>(msg.pSender) == nullptr)) {
        if (msg.sType == u"itemclick") {
            // The owner handles the item by its name, as if it were its own control.
            if (WindowImplBase::FromId(ownerId_) == owner_ && owner_) {
                TNotifyUI copy = msg;
                Close(1);
                owner_->Notify(copy);
                return;
            }
            Close(1);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

std::intptr_t CMenuWnd::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) {
    if (message == msg::kKeyDown && wParam == static_cast<std::uintptr_t>(Qt::Key_Escape)) {
        Close(0);
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

CTrayIcon::~CTrayIcon() {
    Remove();
}

bool CTrayIcon::Add(WindowImplBase* window, int id, unsigned callbackMessage, const QIcon& icon,
                    const QString& tip) {
    Remove();
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !window) {
        DebugTrace(QStringLiteral("tray: no notification area on this desktop"));
        return false;
    }
    auto* tray = new QSystemTrayIcon(icon);
    tray->setToolTip(tip.left(127));
    const int windowId = window->WindowId();
    QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                     [windowId, id, callbackMessage](QSystemTrayIcon::ActivationReason reason) {
                         const std::intptr_t button =
                             reason == QSystemTrayIcon::Context ? 0x204 : 0x201;
                         WindowImplBase::PostMessageTo(windowId, callbackMessage,
                                                       static_cast<std::uintptr_t>(id), button);
                     });
    tray->show();
    icon_ = tray;
    return true;
}

void CTrayIcon::Remove() {
    if (icon_) {
        icon_->hide();
        delete icon_.data();
    }
}

bool CTrayIcon::ShowBalloon(const QString& title, const QString& text, int milliseconds) {
    if (!icon_ || !QSystemTrayIcon::supportsMessages()) {
        return false;
    }
    icon_->showMessage(title, text, QSystemTrayIcon::Information, milliseconds);
    return true;
}

bool CTrayIcon::IsShown() const {
    return icon_ && icon_->isVisible();
}

}  // namespace vobi
