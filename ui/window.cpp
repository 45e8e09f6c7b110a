/*
 * Runs frameless Qt windows whose content is a control tree built from a layout file. Create makes
 * a hidden host widget, builds and attaches the tree, and enters the window in a registry shared
 * by the process under one mutex. From then on the host turns Qt paint, mouse and key events into
 * calls on the paint manager or HandleMessage, and messages posted by id or class arrive through
 * the same host. Close takes the window out of the registry, hides it, ends a modal loop and
 * leaves OnFinalMessage to run once no handler of the window is on the stack.
 */
#include "ui/window.h"

#include "platform/trace.h"
#include "ui/controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <utility>

namespace vobi {

namespace {

// Evaluates to 1077, inside the range Qt leaves to applications. CWindowHost::event compares
// against it before casting to MessageEvent, so no other event class sent to the host may use the
// same number.
constexpr QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::User + 77);

// One window message on its way through Qt's event queue. It is made with new and handed to
// postEvent, which takes ownership, so the poster must neither keep nor delete it.
class MessageEvent : public QEvent {
public:
    MessageEvent(unsigned m, std::uintptr_t w, std::intptr_t l)
        : QEvent(kMessageEventType), msg(m), wParam(w), lParam(l) {}
    unsigned msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// The live windows of the process, for FindWindowByClass, AllWindows and the messages posted
// by window id. It stays process-wide on purpose: like the desktop's own window list it spans
// every window of the process, whoever made it, and windows post to each other by id from
// any thread without a shared owner.
struct RegistryEntry {
    WindowImplBase* window;
    // The receiver for postEvent, stored here so that posting needs nothing from the window object
    // but its id.
    QObject* host;
    // Copied when the window is created, so a look-up compares strings and makes no virtual call
    // into the window.
    QString className;
    // Raised at creation and at each ShowWindow that shows the window; the highest value marks the
    // window shown or created last.
    quint64 order;
};

// Not recursive: code that holds it must not call anything that may lock it again, such as a
// window handler that looks up or posts to another window.
QMutex& RegistryMutex() {
    static QMutex mutex;
    return mutex;
}

// Hold RegistryMutex for as long as the returned reference, or a pointer into the vector, is in
// use. An entry is erased before its window is destroyed, so its pointers can be followed under
// the lock.
std::vector<RegistryEntry>& Registry() {
    static std::vector<RegistryEntry> entries;
    return entries;
}

// Starts at 1, so the id 0 of a window not yet created matches no entry and posting to it returns
// false. Both counters change only under RegistryMutex.
int g_nextId = 1;
quint64 g_order = 0;

// What lies outside the corners of `r` rounded with radii `rx` and `ry` (clamped to half the
// sides, as QPainterPath::addRoundedRect does): per corner, the region between its two edges
// and its quarter ellipse. Built directly, with no path subtraction at every paint.
QPainterPath OutsideRoundCorners(const QRectF& r, qreal rx, qreal ry) {
    // A 100 x 40 rectangle with radii of 30 keeps rx = 30 but gets ry = 20, so the arcs of two
    // neighbouring corners meet and do not cross.
    rx = qMin(rx, r.width() / 2);
    ry = qMin(ry, r.height() / 2);
    const QSizeF ellipse(2 * rx, 2 * ry);
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.left() + rx, r.top());
    // Qt counts angles counter-clockwise from three o'clock. The arc starts at 90 degrees, the top
    // of the ellipse and the point the line has just reached, and ends at 180 on the left edge;
    // closing returns to the corner. The other corners follow the same pattern, each starting 90
    // degrees further round from where its line ends.
    path.arcTo(QRectF(r.topLeft(), ellipse), 90, 90);
    path.closeSubpath();
    path.moveTo(r.topRight());
    path.lineTo(r.right(), r.top() + ry);
    path.arcTo(QRectF(QPointF(r.right() - 2 * rx, r.top()), ellipse), 0, 90);
    path.closeSubpath();
    path.moveTo(r.bottomRight());
    path.lineTo(r.right() - rx, r.bottom());
    path.arcTo(QRectF(QPointF(r.right() - 2 * rx, r.bottom() - 2 * ry), ellipse), 270, 90);
    path.closeSubpath();
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.bottom() - ry);
    path.arcTo(QRectF(QPointF(r.left(), r.bottom() - 2 * ry), ellipse), 180, 90);
    path.closeSubpath();
    return path;
}

}  // namespace

// The Qt window of a WindowImplBase: paints the control tree and turns Qt input into
// library events.
class CWindowHost : public QWidget {
public:
    explicit CWindowHost(WindowImplBase* owner, Qt::WindowFlags flags)
        : QWidget(nullptr, flags), owner_(owner) {
        // Without tracking Qt sends moves only while a button is down, and neither hover nor the
        // resize cursors would work.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        // Keys typed into a native edit box pass the window's key filter first.
        if (e->type() == QEvent::KeyPress && owner_) {
            // The key is being delivered to the edit box and not through event() of this host, so
            // the busy scope has to be opened here.
            const CPaintManagerUI::BusyScope busy(owner_->pm_);
            auto* ke = static_cast<QKeyEvent*>(e);
            bool handled = false;
            owner_->HandleMessage(msg::kKeyDown, static_cast<std::uintptr_t>(ke->key()),
                                  static_cast<std::intptr_t>(ke->modifiers().toInt()), handled);
            if (handled) {
                return true;
            }
            // Returning true keeps Tab from the edit box; the paint manager gets it instead, as it
            // does when the host itself has the focus.
            if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
                owner_->pm_.OnKeyDown(ke->key(), ke->modifiers().toInt(), ke->text());
                return true;
            }
        }
        return QWidget::eventFilter(obj, e);
    }

protected:
    bool event(QEvent* e) override {
        // The window is not deleted while one of its events is being handled, even when a
        // handler closes it and runs a modal window before returning.
        const CPaintManagerUI::BusyScope busy(owner_->pm_);
        if (e->type() == kMessageEventType) {
            auto* m = static_cast<MessageEvent*>(e);
            owner_->DispatchMessage(m->msg, m->wParam, m->lParam);
            return true;
        }
        if (e->type() == QEvent::ToolTip) {
            auto* he = static_cast<QHelpEvent*>(e);
            const QString tip = owner_->pm_.ToolTipAt(he->pos());
            // Both branches return true. An empty tip also hides one still showing from a control
            // the pointer has left.
            if (tip.isEmpty()) {
                QToolTip::hideText();
                e->ignore();
            } else {
                QToolTip::showText(he->globalPos(), tip, this);
            }
            return true;
        }
        // Tab moves between our edit boxes, not between Qt widgets.
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
                keyPressEvent(ke);
                return true;
            }
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const QSize round = owner_->pm_.GetRoundCorner();
        const bool translucent = testAttribute(Qt::WA_TranslucentBackground);
        if (translucent) {
            // Source mode overwrites the old pixels, alpha included. Under SourceOver, filling
            // with a transparent colour would change nothing and the last frame would show
            // through.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(e->rect(), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        owner_->pm_.Paint(p, e->rect());
        // A maximised window keeps its square corners, since cut ones would let the desktop show
        // through at the screen edges.
        if (round.width() > 0 && translucent && !isMaximized()) {
            // Clear what lies outside the round corners, with soft edges.
            p.setRenderHint(QPainter::Antialiasing);
            // Clear mode removes what is there in proportion to the coverage of the shape, so the
            // black brush is never seen; antialiasing turns partial coverage into partly
            // transparent edge pixels.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(OutsideRoundCorners(QRectF(rect()), round.width(), round.height()),
                       Qt::black);
        }
        owner_->Painted();
    }

    void resizeEvent(QResizeEvent* e) override {
        owner_->pm_.NeedUpdate();
        QWidget::resizeEvent(e);
    }

    // Keyboard focus coming to the window or leaving it changes nothing the window draws
    // (its controls repaint themselves when their own focus changes); QWidget's handlers
    // would repaint the whole window each time it is activated or deactivated.
    void focusInEvent(QFocusEvent* /*e*/) override {}
    void focusOutEvent(QFocusEvent* /*e*/) override {}

    // The order of the tests decides where zones overlap: resize edges first, then the caption,
    // then the controls. Only the left button can resize or move the window.
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint pt = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
            // The value is a mask of Qt::Edge bits, and 0 means the point is on no edge. If the
            // platform refuses the system resize, the press goes on to the caption test and the
            // controls.
            if (const int edges = owner_->pm_.SizeBoxEdgesAt(pt)) {
                if (windowHandle() && windowHandle()->startSystemResize(Qt::Edges(edges))) {
                    return;
                }
            }
            if (owner_->pm_.IsCaptionPoint(pt)) {
                owner_->pm_.SetFocus(nullptr);
                // Where the platform cannot move the window itself, the host does so in
                // mouseMoveEvent. A press at (510, 305) on a window at (500, 300) stores the
                // offset (10, 5); moving the pointer to (610, 405) then puts the window at (600,
                // 400).
                if (!(windowHandle() && windowHandle()->startSystemMove())) {
                    dragging_ = true;
                    dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
                }
                return;
            }
        }
        owner_->pm_.OnMousePress(pt, e->button(), e->modifiers().toInt());
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        // The press that began the drag was not passed to the controls, so its release is kept
        // from them too.
        if (dragging_) {
            dragging_ = false;
            return;
        }
        owner_->pm_.OnMouseRelease(e->position().toPoint(), e->button(), e->modifiers().toInt());
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPoint pt = e->position().toPoint();
        if (owner_->pm_.IsCaptionPoint(pt)) {
            // A window with a null size box cannot be resized, so a double click on its caption
            // does nothing, though the event is still consumed.
            if (!owner_->pm_.GetSizeBox().isNull()) {
                if (isMaximized()) {
                    owner_->Restore();
                } else {
                    owner_->Maximize();
                }
            }
            return;
        }
        owner_->pm_.OnMouseDoubleClick(pt, e->button(), e->modifiers().toInt());
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (dragging_) {
            move(e->globalPosition().toPoint() - dragOffset_);
            return;
        }
        const QPoint pt = e->position().toPoint();
        const int edges = owner_->pm_.SizeBoxEdgesAt(pt);
        // Over an edge with the left button up, the move only sets the cursor and the controls do
        // not see it. With the button held it goes through, so a drag begun in a control continues
        // across the border.
        if (edges && !(e->buttons() & Qt::LeftButton)) {
            const Qt::Edges e2(edges);
            // These are exact comparisons, so a diagonal needs precisely two adjoining edges. Left
            // and top, or right and bottom, lie on the falling diagonal; the other two pairs lie
            // on the rising one. A single edge falls through to the horizontal or vertical cursor.
            const bool diag1 =
                e2 == (Qt::LeftEdge | Qt::TopEdge) || e2 == (Qt::RightEdge | Qt::BottomEdge);
            const bool diag2 =
                e2 == (Qt::RightEdge | Qt::TopEdge) || e2 == (Qt::LeftEdge | Qt::BottomEdge);
            setCursor(diag1                                      ? Qt::SizeFDiagCursor
                      : diag2                                    ? Qt::SizeBDiagCursor
                      : (edges & (Qt::LeftEdge | Qt::RightEdge)) ? Qt::SizeHorCursor
                                                                 : Qt::SizeVerCursor);
            return;
        }
        owner_->pm_.OnMouseMove(pt, e->modifiers().toInt());
    }

    void leaveEvent(QEvent* e) override {
        owner_->pm_.OnMouseLeave();
        QWidget::leaveEvent(e);
    }

    void wheelEvent(QWheelEvent* e) override {
        owner_->pm_.OnWheel(e->position().toPoint(), e->angleDelta().y(), e->modifiers().toInt());
    }

    // The window sees the key before its controls and can consume it by setting handled. The busy
    // scope is already open, because Qt delivers the key through event().
    void keyPressEvent(QKeyEvent* e) override {
        bool handled = false;
        owner_->HandleMessage(msg::kKeyDown, static_cast<std::uintptr_t>(e->key()),
                              static_cast<std::intptr_t>(e->modifiers().toInt()), handled);
        if (handled) {
            return;
        }
        owner_->pm_.OnKeyDown(e->key(), e->modifiers().toInt(), e->text());
    }

    // Qt's own close is refused while the window is open and turned into kClose. A handler that
    // sets handled keeps the window open or closes it with a result of its own; otherwise Close(0)
    // runs. Once closed_ is set, the event is simply accepted.
    void closeEvent(QCloseEvent* e) override {
        if (owner_->closed_) {
            e->accept();
            return;
        }
        e->ignore();
        bool handled = false;
        owner_->HandleMessage(msg::kClose, 0, 0, handled);
        if (!handled) {
            owner_->Close(0);
        }
    }

private:
    WindowImplBase* owner_;
    // True from a caption press whose system move was refused until the next button release.
    bool dragging_ = false;
    QPoint dragOffset_;
};

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
    if (pm_.IsBusy()) {
        // Whatever is on the stack below will touch a deleted window; Close and
        // OnFinalMessage are the safe way to end a window from its own handlers.
        DebugTrace(QStringLiteral("%1: deleted while one of its events or notifications runs")
                       .arg(className_));
    }
    // Comes first, so that other threads can no longer find the window and post to its host while
    // it is taken apart. After Close it finds nothing to erase.
    Unregister();
    if (modalLoop_) {
        modalLoop_->exit(result_);
    }
    // The timers are children of the host. Deleting them here detaches them from it, so deleting
    // the host afterwards does not free them twice.
    for (auto& [id, timer] : timers_) {
        delete timer;
    }
    timers_.clear();
    pm_.RemoveNotifier(this);
    pm_.AttachRoot(nullptr);  // controls go before the widget that holds their native parts
    delete host_;
    host_ = nullptr;
}

CControlUI* WindowImplBase::CreateControl(const QString& /*className*/) {
    return nullptr;
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    // Some notifications have no sender, such as the "windowinit" sent by Create, so the pointer
    // is tested before its name is read. An override that still wants these buttons must call this
    // version.
    if (msg.sType == u"click" && msg.pSender) {
        const QString& name = msg.pSender->GetName();
        if (name == u"btnClose" || name == u"closebtn") {
            Close(0);
        } else if (name == u"btnMin" || name == u"minbtn") {
            Minimize();
        }
    }
}

std::intptr_t WindowImplBase::HandleMessage(unsigned message, std::uintptr_t wParam,
                                            std::intptr_t /*lParam*/, bool& handled) {
    // Escape closes only the Dialog style; frames and popups pass the key on to their controls.
    // Nothing is done for kClose, so handled stays false and closeEvent goes on to Close(0).
    if (message == msg::kKeyDown && wParam == static_cast<std::uintptr_t>(Qt::Key_Escape) &&
        style_ == WindowStyle::Dialog) {
        Close(0);
        handled = true;
    }
    return 0;
}

bool WindowImplBase::Create(WindowImplBase* parent, const QString& caption, WindowStyle style) {
    // A second call on a live window fails and changes nothing. After a failed layout host_ is
    // null again, so Create may be retried.
    if (host_) {
        return false;
    }
    parent_ = parent;
    style_ = style;
    // Kept as a copy because the destructor needs the name for its trace, when the override in the
    // derived class can no longer be called.
    className_ = GetWindowClassName();
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    switch (style) {
        case WindowStyle::Dialog:
            flags |= Qt::Dialog;
            break;
        case WindowStyle::Frame:
            flags |= Qt::Window | Qt::WindowMinMaxButtonsHint;
            break;
        case WindowStyle::Popup:
            flags |= Qt::Tool | Qt::WindowStaysOnTopHint;
            break;
    }
    auto* host = new CWindowHost(this, flags);
    host_ = host;
    host->setWindowTitle(caption);
    pm_.Init(host);
    CControlUI* root = builder_.Create(GetSkinFile(), this, &pm_);
    if (!root) {
        // No window at all rather than an empty one the user could not even close.
        layoutError_ = builder_.GetLastError().isEmpty()
                           ? QStringLiteral("%1: no controls").arg(GetSkinFile())
                           : builder_.GetLastError();
        DebugTrace(QStringLiteral("%1: layout %2 could not be built: %3")
                       .arg(className_, GetSkinFile(), layoutError_));
        // The paint manager lets go of the host before the host is deleted, so it does not hold a
        // dangling widget.
        pm_.Init(nullptr);
        delete host;
        host_ = nullptr;
        return false;
    }
    layoutError_.clear();
    pm_.AttachRoot(root);
    pm_.AddNotifier(this);
    // The attribute has to be set before the native window exists, and winId() below or the first
    // show creates it.
    if (!pm_.GetRoundCorner().isEmpty()) {
        host->setAttribute(Qt::WA_TranslucentBackground);
    }
    QSize size = pm_.GetInitSize();
    // isEmpty is true when either side is zero or less, so a layout giving 0 x 500 also opens at
    // 400 x 300.
    if (size.isEmpty()) {
        size = QSize(400, 300);
    }
    if (!pm_.GetMinInfo().isEmpty()) {
        host->setMinimumSize(pm_.GetMinInfo());
    }
    if (!pm_.GetMaxInfo().isEmpty()) {
        host->setMaximumSize(pm_.GetMaxInfo());
    }
    host->resize(size);
    if (parent && parent->host_) {
        // Forces the native window into being; until then windowHandle() is null and no transient
        // parent could be set. That link is what lets the window system keep this window above its
        // parent.
        host->winId();
        if (host->windowHandle() && parent->host_->windowHandle()) {
            host->windowHandle()->setTransientParent(parent->host_->windowHandle());
        }
    }
    {
        // The block ends the lock before InitWindow runs, as an override may look up or post to
        // windows and would otherwise deadlock.
        QMutexLocker lock(&RegistryMutex());
        id_ = g_nextId++;
        Registry().push_back({this, host, className_, ++g_order});
    }
    // Laid out first so that InitWindow finds its controls in place, and again afterwards to take
    // in what InitWindow changed.
    pm_.UpdateLayout(true);
    InitWindow();
    pm_.UpdateLayout();
    pm_.SendNotify(nullptr, QStringLiteral("windowinit"));
    return true;
}

void WindowImplBase::Unregister() {
    QMutexLocker lock(&RegistryMutex());
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [this](const RegistryEntry& e) { return e.window == this; }),
            r.end());
}

void WindowImplBase::CenterWindow() {
    if (!host_) {
        return;
    }
    QRect area;
    // A parent that is hidden or not created has no useful position, so the primary screen's work
    // area is used instead.
    if (parent_ && parent_->host_ && parent_->host_->isVisible()) {
        area = parent_->host_->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty()) {
        return;
    }
    QRect r(QPoint(0, 0), host_->size());
    r.moveCenter(area.center());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1. With a work area from 0 to 1919, a
        // 400 wide window at 1700 is pulled back to 1920 - 400 = 1520. The left limit is applied
        // last, so a window wider than the area starts at its left edge.
        r.moveLeft(std::max(avail.left(), std::min(r.left(), avail.right() + 1 - r.width())));
        r.moveTop(std::max(avail.top(), std::min(r.top(), avail.bottom() + 1 - r.height())));
    }
    host_->move(r.topLeft());
}

void WindowImplBase::ShowWindow(bool show, bool takeFocus) {
    if (!host_ || closed_) {
        return;
    }
    if (!show) {
        host_->hide();
        return;
    }
    if (!takeFocus) {
        host_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    host_->show();
    if (takeFocus) {
        host_->raise();
        host_->activateWindow();
    }
    // Locked only after show() and activateWindow(), which can run event handlers that take the
    // same mutex. The new order value puts the window ahead of others of its class in look-ups.
    QMutexLocker lock(&RegistryMutex());
    for (auto& e : Registry()) {
        if (e.window == this) {
            e.order = ++g_order;
        }
    }
}

// Returns -1 for a window never created, and the stored result at once for one already closed, for
// example by its own InitWindow.
int WindowImplBase::ShowModal() {
    if (!host_) {
        return -1;
    }
    if (closed_) {
        return result_;
    }
    QWidget* owner = parent_ ? parent_->host_ : nullptr;
    // Remembered so that a nested run does not enable an owner that was disabled before it. If two
    // dialogs share an owner, the inner one leaves it disabled and the outer one enables it.
    const bool ownerWasEnabled = owner && owner->isEnabled();
    if (owner) {
        owner->setEnabled(false);
    }
    ShowWindow(true);
    QEventLoop loop;
    modalLoop_ = &loop;
    // The owner's widget may be deleted while the loop runs; the pointer then turns null and the
    // owner is left alone.
    QPointer<QWidget> guard(owner);
    // A handler may close the window while it is being shown, before Close had a loop to end.
    // Entering the loop then would wait for an exit that never comes.
    if (!closed_) {
        loop.exec(QEventLoop::DialogExec);
    }
    modalLoop_ = nullptr;
    if (guard && ownerWasEnabled) {
        guard->setEnabled(true);
        guard->activateWindow();
    }
    return result_;
}

void WindowImplBase::Close(int result) {
    if (closed_) {
        return;
    }
    // Set before anything else, so a Close reached again from the calls below returns at once and
    // the first result stands.
    closed_ = true;
    result_ = result;
    Unregister();
    for (auto& [id, timer] : timers_) {
        // Stopped but not deleted, since Close may be running inside a timeout of one of them. The
        // destructor frees them.
        timer->stop();
    }
    if (host_) {
        QToolTip::hideText();
        host_->hide();
    }
    if (modalLoop_) {
        // Only marks the loop to end; ShowModal goes on once the handlers above the loop have
        // returned.
        modalLoop_->exit(result);
    }
    if (host_) {
        // After every event and notification of this window on the stack has returned:
        // OnFinalMessage may delete the window.
        pm_.RunWhenIdle([this]() { OnFinalMessage(); });
    }
}

void WindowImplBase::Minimize() {
    if (host_) {
        host_->showMinimized();
    }
}

void WindowImplBase::Maximize() {
    if (host_) {
        host_->showMaximized();
    }
}

void WindowImplBase::Restore() {
    if (host_) {
        host_->showNormal();
    }
}

bool WindowImplBase::IsMaximized() const {
    return host_ && host_->isMaximized();
}

void WindowImplBase::AfterFirstPaint(std::function<void()> task) {
    if (!host_ || closed_) {
        return;
    }
    afterFirstPaint_.push_back(std::move(task));
    // No further paint need come for a window already on screen, so the task is queued straight
    // away.
    if (painted_) {
        Painted();
    }
}

void WindowImplBase::Painted() {
    painted_ = true;
    // The exchange empties the member before the loop, so each task is queued once and later
    // paints find an empty list.
    for (std::function<void()>& task : std::exchange(afterFirstPaint_, {})) {
        // Queued on the host: the paint is not made longer, and a window gone by then takes
        // the task with it.
        QMetaObject::invokeMethod(host_, std::move(task), Qt::QueuedConnection);
    }
}

bool WindowImplBase::IsWindowVisible() const {
    return host_ && host_->isVisible();
}

void WindowImplBase::BringToFront() {
    if (!host_ || closed_) {
        return;
    }
    if (host_->isMinimized()) {
        host_->showNormal();
    }
    ShowWindow(true);
}

void WindowImplBase::MoveWindow(int x, int y) {
    if (host_) {
        host_->move(x, y);
    }
}

void WindowImplBase::ResizeClient(int width, int height) {
    if (host_) {
        host_->resize(width, height);
    }
}

QRect WindowImplBase::GetWindowRect() const {
    return host_ ? host_->frameGeometry() : QRect();
}

QString WindowImplBase::GetCaption() const {
    return host_ ? host_->windowTitle() : QString();
}

// Nobody waits for a posted message, so its result and handled flag are dropped. One already
// queued when Close runs is still delivered while the host exists.
void WindowImplBase::DispatchMessage(unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
    const CPaintManagerUI::BusyScope busy(pm_);
    bool handled = false;
    HandleMessage(message, wParam, lParam, handled);
}

bool WindowImplBase::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Goes through the registry, so it returns false once the window is closed, even if the object
    // still exists.
    return PostMessageTo(id_, message, wParam, lParam);
}

std::intptr_t WindowImplBase::SendMessage(unsigned message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    if (!host_) {
        return 0;
    }
    std::intptr_t result = 0;
    auto call = [&]() {
        const CPaintManagerUI::BusyScope busy(pm_);
        bool handled = false;
        result = HandleMessage(message, wParam, lParam, handled);
    };
    // A blocking queued call to the current thread would wait for itself forever, so the UI thread
    // calls directly. From another thread the caller blocks, which is why the lambda may capture
    // its locals by reference; that caller must hold no lock the handler needs.
    if (QThread::currentThread() == host_->thread()) {
        call();
    } else {
        QMetaObject::invokeMethod(host_, call, Qt::BlockingQueuedConnection);
    }
    return result;
}

bool WindowImplBase::SetTimer(int id, int milliseconds) {
    if (!host_ || closed_ || milliseconds < 0) {
        return false;
    }
    // A new id gets a null entry here, filled just below. A known id keeps its QTimer, and start()
    // restarts it with the new interval. Timers repeat until killed or the window closes.
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(host_);
        QObject::connect(timer, &QTimer::timeout, host_, [this, id]() {
            // A timeout reaches this lambda without passing through the host's event(), so it
            // opens its own busy scope.
            const CPaintManagerUI::BusyScope busy(pm_);
            bool handled = false;
            HandleMessage(msg::kTimer, static_cast<std::uintptr_t>(id), 0, handled);
        });
    }
    timer->start(milliseconds);
    return true;
}

bool WindowImplBase::KillTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) {
        return false;
    }
    it->second->stop();
    // KillTimer may be called from this timer's own timeout, where a direct delete would destroy
    // the object still emitting the signal.
    it->second->deleteLater();
    timers_.erase(it);
    return true;
}

bool WindowImplBase::HasTimer(int id) const {
    auto it = timers_.find(id);
    // Close leaves stopped timers in the map, so being listed is not enough; after Close this
    // returns false.
    return it != timers_.end() && it->second->isActive();
}

QString WindowImplBase::GetControlText(const QString& name) const {
    CControlUI* c = FindControl(name);
    return c ? c->GetText() : QString();
}

void WindowImplBase::SetControlText(const QString& name, const QString& text) {
    if (CControlUI* c = FindControl(name)) {
        c->SetText(text);
    }
}

bool WindowImplBase::IsControlVisible(const QString& name) const {
    CControlUI* c = FindControl(name);
    // False stands both for a hidden control and for a missing one.
    return c && c->IsVisible();
}

void WindowImplBase::SetControlVisible(const QString& name, bool visible) {
    if (CControlUI* c = FindControl(name)) {
        c->SetVisible(visible);
    }
}

bool WindowImplBase::IsControlEnabled(const QString& name) const {
    CControlUI* c = FindControl(name);
    return c && c->IsEnabled();
}

void WindowImplBase::SetControlEnabled(const QString& name, bool enabled) {
    if (CControlUI* c = FindControl(name)) {
        c->SetEnabled(enabled);
    }
}

void WindowImplBase::SetControlFocus(const QString& name) {
    if (CControlUI* c = FindControl(name)) {
        c->SetFocus();
    }
}

bool WindowImplBase::GetCheck(const QString& name) const {
    // The typed look-up is a dynamic_cast, so a control of this name that is not a COptionUI
    // counts as missing.
    auto* o = FindControl<COptionUI>(name);
    return o && o->IsSelected();
}

void WindowImplBase::SetCheck(const QString& name, bool check) {
    if (auto* o = FindControl<COptionUI>(name)) {
        o->Selected(check);
    }
}

// Returns a copy, so the caller can loop over it without the lock while windows open or close. The
// pointers are not kept alive by it.
std::vector<WindowImplBase*> WindowImplBase::AllWindows() {
    QMutexLocker lock(&RegistryMutex());
    std::vector<WindowImplBase*> out;
    for (const auto& e : Registry()) {
        out.push_back(e.window);
    }
    return out;
}

WindowImplBase* WindowImplBase::FromId(int id) {
    QMutexLocker lock(&RegistryMutex());
    for (const auto& e : Registry()) {
        if (e.window->id_ == id) {
            return e.window;
        }
    }
    return nullptr;
}

WindowImplBase* WindowImplBase::FindWindowByClass(const QString& className) {
    QMutexLocker lock(&RegistryMutex());
    const RegistryEntry* best = nullptr;
    bool bestVisible = false;
    for (const auto& e : Registry()) {
        if (e.className != className) {
            continue;
        }
        const bool visible = e.window->host_ && e.window->host_->isVisible();
        // Visibility outranks order, and order decides between equals. With A hidden at 9, B
        // visible at 4 and C visible at 6, A is taken first, B replaces it by being visible, and C
        // replaces B by its higher order.
        if (!best || (visible && !bestVisible) ||
            (visible == bestVisible && e.order > best->order)) {
            best = &e;
            bestVisible = visible;
        }
    }
    return best ? best->window : nullptr;
}

bool WindowImplBase::PostMessageTo(int windowId, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
    // Held across the post: a window leaves the registry under this lock before its host is
    // deleted, so the host cannot vanish between the match and postEvent. Posting only queues the
    // event, so no handler runs under the lock.
    QMutexLocker lock(&RegistryMutex());
    for (const auto& e : Registry()) {
        if (e.window->id_ == windowId) {
            QCoreApplication::postEvent(e.host, new MessageEvent(message, wParam, lParam));
            return true;
        }
    }
    return false;
}

bool WindowImplBase::PostMessageToClass(const QString& className, unsigned message,
                                        std::uintptr_t wParam, std::intptr_t lParam) {
    QMutexLocker lock(&RegistryMutex());
    const RegistryEntry* best = nullptr;
    for (const auto& e : Registry()) {
        // Goes by order alone and asks no widget for its visibility, so it can run on any thread.
        // It may therefore pick a newer hidden window where FindWindowByClass would return a
        // visible one.
        if (e.className == className && (!best || e.order > best->order)) {
            best = &e;
        }
    }
    if (!best) {
        return false;
    }
    QCoreApplication::postEvent(best->host, new MessageEvent(message, wParam, lParam));
    return true;
}

QString FocusedWindowClassName() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->objectName() == u"EditWnd") {
        return QStringLiteral("EditWnd");
    }
    QMutexLocker lock(&RegistryMutex());
    // An edit box being edited owns the keyboard even where the platform has no active
    // window (headless sessions).
    for (const auto& e : Registry()) {
        QWidget* edit = e.window->GetManager().GetNativeEdit();
        // An edit box counts when nothing has Qt's focus or it has the focus itself; focus on some
        // other widget rules it out.
        if (edit && edit->isVisible() && (!focus || focus == edit)) {
            return QStringLiteral("EditWnd");
        }
    }
    QWidget* active = QApplication::activeWindow();
    if (!active) {
        return QString();
    }
    for (const auto& e : Registry()) {
        if (e.host == active) {
            return e.className;
        }
    }
    // The active window is not in the registry, such as a foreign dialog, so it has no class name
    // to report.
    return QString();
}

}  // namespace vobi
