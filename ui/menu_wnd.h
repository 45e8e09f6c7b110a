#pragma once

// CMenuWnd: a popup menu built from a layout ("menu.xml"): a list whose elements are the
// menu items. Choosing an item sends "itemclick" (sender: the item) to the owner window's
// Notify and closes the menu; Esc and a click outside close it too.
// CTrayIcon: the notification-area icon (absent on desktops without a tray, and headless).

#include "ui/window.h"

#include <QIcon>
#include <QPointer>

class QSystemTrayIcon;

namespace vobi {

// Moves `menu` back inside `workArea`: to its right or bottom edge when it sticks out, to
// the left or top edge (0) when it is larger than the work area.
QRect KeepMenuOnScreen(const QRect& menu, const QRect& workArea);

class CMenuWnd : public WindowImplBase {
public:
    // Opens the menu for `owner` with its top-left at `anchor` + (5, -35) (screen
    // coordinates), kept on the primary screen. The menu deletes itself when it closes.
    static CMenuWnd* Show(WindowImplBase* owner, QPoint anchor,
                          const QString& layout = QStringLiteral("menu.xml"));

    QString GetWindowClassName() const override { return QStringLiteral("MenuWnd"); }
    QString GetSkinFile() const override { return layout_; }
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;
    void OnFinalMessage() override { delete this; }

private:
    CMenuWnd(WindowImplBase* owner, const QString& layout) : owner_(owner), layout_(layout) {}
    WindowImplBase* owner_;
    int ownerId_ = 0;
    QString layout_;
};

class CTrayIcon {
public:
    ~CTrayIcon();
    // Shows the icon; clicks arrive at `window` as message `callbackMessage` (1025) with
    // wParam `id` and lParam 0x201 (left button) or 0x204 (right button). False when the
    // desktop has no tray (nothing is shown then).
    bool Add(WindowImplBase* window, int id, unsigned callbackMessage, const QIcon& icon,
             const QString& tip);
    void Remove();
    bool ShowBalloon(const QString& title, const QString& text, int milliseconds = 5000);
    bool IsShown() const;

private:
    QPointer<QSystemTrayIcon> icon_;
};

}  // namespace vobi
