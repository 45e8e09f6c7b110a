#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

namespace vobi {

// The updater's notification icon: shown with a balloon while the user's update downloads;
// a click on it offers the waiting setup program and removes the icon. Without a system
// tray (as under the offscreen platform) nothing is shown and the updater goes on.
class CUpdateBalloon : public QObject {
public:
    CUpdateBalloon() = default;
    ~CUpdateBalloon() override;

    // Shows the icon with `text` as its tip and balloon title, "Lantor背单词" as the balloon
    // text, for `milliseconds`; an empty text removes the icon.
    void Show(const QString& text, int milliseconds);
    void Remove();
    bool Visible() const { return icon_ != nullptr; }

    std::function<void()> clicked;  // offers the waiting setup program

private:
    QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace vobi
