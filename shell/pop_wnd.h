#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vobi {

class RegistryStore;

// One notice of the bottom-right notice window. The defaults are those of a built-in
// message (a reward notice or the what's-new notice).
struct PushMessage {
    QString id;  // "" for a built-in message: its show count is the key's default value
    QString caption;
    QString title;
    QString subtitle;
    QString subtitle2;
    QString font = QStringLiteral("Noto Sans CJK SC");
    QString logoFile;  // a picture drawn at logoPos in its own size (none when empty)
    QPoint logoPos;
    QRect titlePos = QRect(QPoint(30, 50), QPoint(330, 140));
    QRect subtitlePos;
    QRect subtitlePos2;
    QColor titleColor = QColor(0, 0, 0);
    QColor subtitleColor = QColor(0, 0, 0);
    QColor subtitleColor2 = QColor(0, 0, 0);
    int width = 360;
    int height = 240;
    int delay = 0;
    int autoClose = 0;  // ms; 0 or less: stays until closed
    int titleFontSize = 10;
    int subtitleFontSize = 11;
    bool windowAnimation = true;
    bool titleBold = true;
    bool subtitleBold = false;
    bool subtitleBold2 = false;
};

// The notice window ("PushSoftWindow"): borderless, above every window, never taking the
// focus, with rounded corners; it slides up into the bottom-right corner of the work area,
// counts its showing in the registry store ("Software\\Vobi\\Push") and closes by its close
// button or after autoClose. It lives on the UI thread beside the other windows and never
// blocks them; it deletes itself when closed.
class CPopWnd : public QWidget {
public:
    // `registry` counts the showing and must outlive the window.
    CPopWnd(PushMessage message, RegistryStore& registry);
    ~CPopWnd() override;

    // Positions, slides in and counts the notice. False when it cannot be shown.
    bool ShowNotice();
    const PushMessage& message() const { return message_; }
    QRect CloseButtonRect() const;
    // The logo's place (empty without a logo); a click into it runs onLogoClick (command 304).
    QRect LogoRect() const { return logoRect_; }
    std::function<void()> onLogoClick;
    // Notice windows open now (tests).
    static int OpenCount();

    static constexpr int kCloseCommand = 305;
    static constexpr int kAutoCloseTimer = 257;
    static constexpr int kSlideSteps = 15;
    static constexpr int kSlideStepMs = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Place();
    void SlideStep();
    void CountShowing();
    void DrawText(QPainter& p, const QString& text, const QRect& box, const QColor& color,
                  int points, bool bold);

    PushMessage message_;
    RegistryStore& registry_;
    QPixmap background_;
    QPixmap closeButton_;  // three frames side by side: normal, hover, pressed
    QPixmap logo_;
    QRect logoRect_;
    int closeFrame_ = 0;
    bool pressedOnClose_ = false;
    QRect workArea_;
    int finalY_ = 0;
    int slideStep_ = 0;
    QTimer slideTimer_;
    QTimer closeTimer_;
};

// The notices of the program's own: the reward notices and the what's-new notice. Each
// request opens its own window; requests do not wait for each other. The program context
// keeps one; `registry` must outlive it and its windows.
class CPushManager {
public:
    explicit CPushManager(RegistryStore& registry) : registry_(registry) {}
    // A reward notice: title = text, no caption, closes after 5 s. False (nothing shown)
    // for an empty text.
    bool ShowPushMessage(const QString& text);
    // Once after an update (UserDataPath("config.ini") [Main] "NewUpdata" not 0): the flag
    // is cleared and the notice of the new features stays until closed.
    bool ShowWhatsNew();

private:
    RegistryStore& registry_;
};

}  // namespace vobi
