/*
 * Shows one text bubble at a time as a frameless top-level window. CSimpleTipWnd creates a
 * TipWidget, which fixes its picture and size when built, paints itself and closes when its timer
 * fires. Closing deletes the widget, and the QPointer in CSimpleTipWnd then turns null, so the
 * owner needs no word of it.
 */
#include "ui/tip_wnd.h"

#include "platform/paths.h"
#include "platform/trace.h"
#include "ui/paint_manager.h"
#include "ui/skin_package.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace vobi {

namespace {

// Used both to measure and to paint, so the width computed for a text fits what is drawn.
// setPointSize replaces the size given to MakeUiFont.
QFont TipFont() {
    QFont f = MakeUiFont(QStringLiteral("宋体"), 16);
    f.setPointSize(12);
    return f;
}

// The bubble picture: the installation's image/tip_v.png, else the skin's own.
SkinImage TipPicture(qreal dpr) {
    const QString file = DataPath(QStringLiteral("image/tip_v.png"));
    // Without this test a missing file would be traced and remembered as a null picture before the
    // skin's own is tried.
    if (QFile::exists(file)) {
        SkinImage img = SkinPackage::Instance().Image(file, dpr, true);
        if (!img.isNull()) {
            return img;
        }
    }
    return SkinPackage::Instance().Image(QStringLiteral("tip_v.png"), dpr);
}

class TipWidget : public QWidget {
public:
    TipWidget(const QString& text, int seconds)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus),
          text_(text) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        picture_ = TipPicture(devicePixelRatioF());
        const int pictureHeight = picture_.isNull() ? 30 : picture_.size.height();
        // A picture 30 high gives a window 52 high; the rows below the picture stay transparent.
        resize(CSimpleTipWnd::WidthForText(text), pictureHeight + 22);
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &QWidget::close);
        // A negative time counts as 0 and closes the tip as soon as the event loop runs. The timer
        // is a child, so deleting the tip early stops it.
        timer->start(std::max(0, seconds) * 1000);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!picture_.isNull()) {
            // Left 20 columns, right 20 columns, the 30-column pointer centred, and the parts
            // between stretched.
            const QPixmap& pm = picture_.pixmap;
            const qreal s = pm.devicePixelRatio();
            const int pw = picture_.size.width();
            const int ph = picture_.size.height();
            const int w = width();
            // Takes columns in logical units and scales only the source to pixmap pixels. For w =
            // 140 and pw = 100, mid is 55 and the parts are 20, 35, 30, 35 and 20 wide; the
            // stretched ones come from 15 columns each.
            auto part = [&](int dx, int dw, int sx, int sw) {
                if (dw > 0 && sw > 0) {
                    p.drawPixmap(QRectF(dx, 0, dw, ph), pm, QRectF(sx * s, 0, sw * s, ph * s));
                }
            };
            const int mid = (w - 30) / 2;
            part(0, 20, 0, 20);
            part(w - 20, 20, pw - 20, 20);
            part(mid, 30, (pw - 30) / 2, 30);
            part(20, mid - 20, 20, (pw - 30) / 2 - 20);
            part(mid + 30, w - 20 - mid - 30, (pw - 30) / 2 + 30, pw - 20 - (pw - 30) / 2 - 30);
        }
        p.setFont(TipFont());
        p.setPen(Qt::white);
        p.drawText(QRect(10, 2, width() - 20, 20), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    SkinImage picture_;
};

}  // namespace

// The tip has no parent widget, so it would otherwise stay up until its timer fires.
CSimpleTipWnd::~CSimpleTipWnd() {
    Hide();
}

// A text 100 wide gives 140; an empty one gives 40, raised to 80.
int CSimpleTipWnd::WidthForText(const QString& text) {
    const int w = QFontMetrics(TipFont()).horizontalAdvance(text) + 40;
    return std::clamp(w, 80, 400);
}

void CSimpleTipWnd::Show(int x, int y, const QString& text, int seconds) {
    if (widget_) {
        DebugTrace(QStringLiteral("tip: replacing the tip that is shown"));
        Hide();
    }
    auto* w = new TipWidget(text, seconds);
    w->move(x, y);
    w->show();
    widget_ = w;
}

void CSimpleTipWnd::Move(int x, int y) {
    if (widget_) {
        // Show takes the left edge, this the centre: a tip 140 wide moved to x = 300 starts at
        // 230.
        widget_->move(x - widget_->width() / 2, y);
    }
}

void CSimpleTipWnd::Hide() {
    if (widget_) {
        QWidget* w = widget_;
        // Cleared first, so that nothing run by the deletion finds a half-destroyed tip here.
        widget_ = nullptr;
        delete w;
    }
}

bool CSimpleTipWnd::IsVisible() const {
    return widget_ && widget_->isVisible();
}

}  // namespace vobi
