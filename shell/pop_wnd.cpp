/*
 * Shows notices that slide up into the bottom-right corner of the primary screen's work area, and
 * builds the program's own ones. A request fills a PushMessage, constructs a window and calls
 * ShowNotice, which works out the target position and queues Place. Place shows the window, counts
 * the showing and starts the slide and auto-close timers; after that, timers and mouse events
 * drive the window until close(). closeFrame_ and pressedOnClose_ carry the button state from the
 * mouse handlers to painting, and CloseButtonRect gives both the same area.
 */
#include "shell/pop_wnd.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "ui/skin_package.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTextLayout>

namespace vobi {
namespace {

// Each message id names a DWORD below this key that holds its show count.
constexpr auto kPushKey = "Software\\Vobi\\Push";
constexpr int kCloseMargin = 5;
constexpr int kCornerRadius = 5;
int g_openCount = 0;

// The fallback lookup is not told `size`, so users of the result scale or measure the pixmap.
QPixmap SkinPixmap(const QString& name, QSize size, qreal dpr) {
    SkinImage image = SkinPackage::Instance().SvgImageAt(name, size, dpr);
    if (image.isNull()) {
        image = SkinPackage::Instance().Image(name, dpr);
    }
    return image.pixmap;
}

}  // namespace

CPopWnd::CPopWnd(PushMessage message, RegistryStore& registry)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      message_(std::move(message)),
      registry_(registry) {
    ++g_openCount;
    setObjectName(QStringLiteral("PushSoftWindow"));
    // Closing frees the object, so it has to be created with new, and no pointer to it may be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Must come before the background is fetched, because size() is passed on there.
    setFixedSize(message_.width, message_.height);
    const qreal dpr = devicePixelRatioF();
    background_ = SkinPixmap(QStringLiteral("push_bg.svg"), size(), dpr);
    closeButton_ = SkinPixmap(QStringLiteral("push_close.svg"), QSize(72, 24), dpr);
    if (!message_.logoFile.isEmpty() && logo_.load(message_.logoFile) && logo_.width() > 0 &&
        logo_.height() > 0) {
        // logoRect_ stays empty unless the picture loaded, which turns off both its drawing and
        // its clicks.
        logoRect_ = QRect(message_.logoPos, logo_.size());
    }
    slideTimer_.setInterval(kSlideStepMs);
    connect(&slideTimer_, &QTimer::timeout, this, [this] { SlideStep(); });
    closeTimer_.setSingleShot(true);
    connect(&closeTimer_, &QTimer::timeout, this, [this] { close(); });
}

CPopWnd::~CPopWnd() {
    --g_openCount;
}

int CPopWnd::OpenCount() {
    return g_openCount;
}

// Works in device-independent pixels: a 72x24 strip gives a 24x24 button, which in a 360 wide
// window starts at x = 360 - 5 - 24 = 331. Without a pixmap the empty rectangle contains no point,
// so the button is neither drawn nor clickable.
QRect CPopWnd::CloseButtonRect() const {
    if (closeButton_.isNull()) {
        return {};
    }
    const QSize full = closeButton_.deviceIndependentSize().toSize();
    const int w = full.width() / 3;
    return QRect(width() - kCloseMargin - w, kCloseMargin, w, full.height());
}

bool CPopWnd::ShowNotice() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return false;
    }
    workArea_ = screen->availableGeometry();
    // bottom() is the last row inside the area, hence the + 1: rows 0 to 1039 and a 240 high
    // notice give 1040 - 240 = 800.
    finalY_ = workArea_.bottom() + 1 - height();
    // The delay runs on the UI thread's timers: the main window goes on meanwhile.
    QTimer::singleShot(std::max(0, message_.delay), this, [this] { Place(); });
    // True means queued, not visible: even a zero delay runs Place from the event loop, after this
    // returns.
    return true;
}

void CPopWnd::Place() {
    const int x = workArea_.right() + 1 - width() - 6;
    // A height below 15 would give a slide step of 0 pixels, so such a notice appears directly at
    // its final place.
    if (message_.windowAnimation && height() / kSlideSteps > 0) {
        slideStep_ = 0;
        move(x, finalY_ + height());
        show();
        // Paints at once instead of waiting for the event loop, so the content is there before the
        // first step moves the window.
        repaint();
        slideTimer_.start();
    } else {
        move(x, finalY_);
        show();
    }
    raise();
    CountShowing();
    // The time runs from the appearance: it includes the slide but not the delay.
    if (message_.autoClose > 0) {
        closeTimer_.start(message_.autoClose);
    }
}

void CPopWnd::SlideStep() {
    ++slideStep_;
    const int step = height() / kSlideSteps;
    // The last step sets finalY_ exactly, which absorbs the remainder of the division. At height
    // 250 the step is 16, so tick 14 stands 250 - 224 = 26 pixels below the target and tick 15
    // lands on it.
    if (slideStep_ >= kSlideSteps) {
        slideTimer_.stop();
        move(x(), finalY_);
        return;
    }
    move(x(), finalY_ + height() - slideStep_ * step);
}

void CPopWnd::CountShowing() {
    RegistryStore& store = registry_;
    const uint32_t count =
        store.ReadDword(RegistryRoot::CurrentUser, QLatin1String(kPushKey), message_.id)
            .value_or(0);
    // A missing value reads as 0, so the first showing writes 1. At the largest DWORD the count
    // stays put, since adding 1 would wrap it to 0.
    if (count != 0xFFFFFFFFu) {
        store.WriteDword(RegistryRoot::CurrentUser, QLatin1String(kPushKey), message_.id,
                         count + 1);
    }
}

void CPopWnd::resizeEvent(QResizeEvent* event) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The mask cuts the corners off the window itself and is built from rect(), so it has to be
    // renewed with each new size.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

void CPopWnd::DrawText(QPainter& p, const QString& text, const QRect& box, const QColor& color,
                       int points, bool bold) {
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0) {
        return;
    }
    QFont font(message_.font);
    font.setPointSize(points);
    font.setBold(bold);
    const QFontMetrics fm(font);
    // Whole lines only, vertically centred, an ellipsis at a word boundary when cut.
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    // At least one line, even in a box lower than the font; the cut below relies on lines.last()
    // existing. With a line spacing of 20, a 140 high box takes 7 lines.
    const int maxLines = std::max(1, box.height() / fm.lineSpacing());
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(box.width());
        // A further line with the list already full means text is left over. The last kept line
        // gives up its last word for the ellipsis; a line without spaces, as in Chinese, stays
        // whole and elidedText shortens it to the box width.
        if (lines.size() == maxLines) {
            QString& last = lines.last();
            const int space = last.lastIndexOf(u' ');
            last = fm.elidedText((space > 0 ? last.left(space) : last) + QStringLiteral("…"),
                                 Qt::ElideRight, box.width());
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    p.setFont(font);
    p.setPen(color);
    const int total = static_cast<int>(lines.size()) * fm.lineSpacing();
    int y = box.top() + (box.height() - total) / 2;
    for (const QString& line : lines) {
        p.drawText(QRect(box.left(), y, box.width(), fm.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

void CPopWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!background_.isNull()) {
        p.drawPixmap(rect(), background_);
    } else {
        p.fillRect(rect(), QColor(0xFF, 0xFB, 0xF0));
    }
    if (!logoRect_.isEmpty()) {
        p.drawPixmap(logoRect_.topLeft(), logo_);
    }
    DrawText(p, message_.caption, QRect(40, 9, 200, 24), QColor(255, 255, 255), 12, true);
    // Only the position and width of titlePos count: the title is centred in a height of 140
    // whatever the message asks for.
    const QRect titleBox(message_.titlePos.left(), message_.titlePos.top(),
                         message_.titlePos.width(), 140);
    DrawText(p, message_.title, titleBox, message_.titleColor, message_.titleFontSize,
             message_.titleBold);
    DrawText(p, message_.subtitle, message_.subtitlePos, message_.subtitleColor,
             message_.subtitleFontSize, message_.subtitleBold);
    DrawText(p, message_.subtitle2, message_.subtitlePos2, message_.subtitleColor2,
             message_.subtitleFontSize, message_.subtitleBold2);
    const QRect close = CloseButtonRect();
    if (!close.isEmpty()) {
        const qreal dpr = closeButton_.devicePixelRatio();
        // The source is in device pixels while `close` is in logical ones: frame 1 of a 24 wide
        // button at ratio 2 starts at 48 and is 48 wide.
        const QRect source(qRound(closeFrame_ * close.width() * dpr), 0,
                           qRound(close.width() * dpr), qRound(close.height() * dpr));
        p.drawPixmap(close, closeButton_, source);
    }
}

void CPopWnd::mouseMoveEvent(QMouseEvent* event) {
    const bool over = CloseButtonRect().contains(event->position().toPoint());
    const bool overLogo = logoRect_.contains(event->position().toPoint());
    setCursor(over || overLogo ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // pressedOnClose_ lasts until the release, so dragging off the button shows the normal frame
    // and coming back shows the pressed one again.
    const int frame = over ? (pressedOnClose_ ? 2 : 1) : 0;
    if (frame != closeFrame_) {
        closeFrame_ = frame;
        update();
    }
}

void CPopWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        CloseButtonRect().contains(event->position().toPoint())) {
        pressedOnClose_ = true;
        closeFrame_ = 2;
        update();
    }
}

void CPopWnd::mouseReleaseEvent(QMouseEvent* event) {
    // Kept before the flag is cleared: the window closes only if both press and release hit the
    // button, so sliding off cancels the click.
    const bool wasPressed = pressedOnClose_;
    pressedOnClose_ = false;
    if (event->button() == Qt::LeftButton && wasPressed &&
        CloseButtonRect().contains(event->position().toPoint())) {
        close();  // command 305
        return;
    }
    // A press begun on the close button never counts as a logo click, and where the two areas
    // overlap the button wins.
    if (event->button() == Qt::LeftButton && !wasPressed &&
        logoRect_.contains(event->position().toPoint()) &&
        !CloseButtonRect().contains(event->position().toPoint()) && onLogoClick) {
        onLogoClick();  // command 304
        return;
    }
    closeFrame_ = 0;
    update();
}

void CPopWnd::leaveEvent(QEvent*) {
    closeFrame_ = 0;
    update();
}

bool CPushManager::ShowPushMessage(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    PushMessage message;
    message.title = text;
    message.autoClose = 5000;
    auto* window = new CPopWnd(message, registry_);
    return window->ShowNotice();
}

bool CPushManager::ShowWhatsNew() {
    const QString config = UserDataPath(QStringLiteral("config.ini"));
    if (GetProfileInt(config, QStringLiteral("Main"), QStringLiteral("NewUpdata"), 0) == 0) {
        return false;
    }
    // Cleared before the window is built, so one flag leads to one request even if the notice
    // cannot be shown.
    WriteProfileString(config, QStringLiteral("Main"), QStringLiteral("NewUpdata"),
                       QStringLiteral("0"));
    PushMessage message;
    message.caption = QStringLiteral("新增功能");
    message.title = QStringLiteral("1.新增Lantor益智游戏.");
    message.autoClose = 0;
    auto* window = new CPopWnd(message, registry_);
    return window->ShowNotice();
}

}  // namespace vobi
