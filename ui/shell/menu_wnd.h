#pragma once

#include "ui/window.h"

#include <QObject>
#include <QPoint>

namespace vobi {

// The main menu: a popup built from "menu.xml", kept inside the screen's work area. It
// closes when it loses the focus, on Esc and when an item is chosen; a chosen item's
// "itemclick" goes on to the owner window as if it came from the owner's own controls.
class CMenuWnd : public WindowImplBase {
public:
    explicit CMenuWnd(WindowImplBase* owner);
    ~CMenuWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("MenuWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("menu.xml"); }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void OnFinalMessage() override;

    // Creates the popup and shows it with its anchor at `anchor` (screen coordinates); the
    // window deletes itself once closed.
    void ShowAt(const QPoint& anchor);

private:
    WindowImplBase* owner_;
    QObject* deactivateFilter_ = nullptr;
};

}  // namespace vobi
