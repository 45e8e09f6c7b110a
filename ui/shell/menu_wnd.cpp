#include "ui/shell/menu_wnd.h"

#include "ui/shell/shell_rules.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace vobi {
namespace {

// Closes the menu when its window stops being the active one.
class DeactivateFilter : public QObject {
public:
    explicit DeactivateFilter(CMenuWnd* menu) : menu_(menu) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowDeactivate && !menu_->IsClosed()) {
            menu_->Close(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CMenuWnd* menu_;
};

}  // namespace

CMenuWnd::CMenuWnd(WindowImplBase* owner) : owner_(owner) {}

CMenuWnd::~CMenuWnd() {
    delete deactivateFilter_;
}

void CMenuWnd::ShowAt(const QPoint& anchor) {
    if (!Create(owner_, QString(), WindowStyle::Popup)) {
        QTimer::singleShot(0, [this] { delete this; });
        return;
    }
    GetManager().SetRoundCorner(QSize(3, 3));
    const QRect frame = GetWindowRect();
    QRect workArea(0, 0, 1 << 20, 1 << 20);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        workArea = screen->availableGeometry();
    }
    const QPoint at = KeepPopupInside(anchor + QPoint(5, -35), frame.size(), workArea);
    MoveWindow(at.x(), at.y());
    if (QWidget* host = GetHostWidget()) {
        deactivateFilter_ = new DeactivateFilter(this);
        host->installEventFilter(deactivateFilter_);
    }
    ShowWindow(true);
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == QLatin1String("itemclick")) {
        // The owner's handler reads the item's name; it runs after the menu has gone.
        const QString name = msg.pSender ? msg.pSender->GetName() : QString();
        WindowImplBase* owner = owner_;
        const int ownerId = owner ? owner->WindowId() : 0;
        Close(0);
        QTimer::singleShot(0, [name, ownerId] {
            WindowImplBase* target = WindowImplBase::FromId(ownerId);
            if (!target) {
                return;
            }
            CControlUI item;
            item.SetName(name);
            TNotifyUI forwarded;
            forwarded.sType = QStringLiteral("itemclick");
            forwarded.pSender = &item;
            target->Notify(forwarded);
        });
        return;
    }
    WindowImplBase::Notify(msg);
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (uMsg == msg::kKeyDown && static_cast<int>(wParam) == Qt::Key_Escape) {
        Close(0);
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam, handled);
}

void CMenuWnd::OnFinalMessage() {
    delete this;
}

}  // namespace vobi
