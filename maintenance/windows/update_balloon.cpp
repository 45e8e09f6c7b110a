#include "maintenance/windows/update_balloon.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace vobi {

CUpdateBalloon::~CUpdateBalloon() {
    Remove();
}

void CUpdateBalloon::Show(const QString& text, int milliseconds) {
    if (text.isEmpty()) {
        Remove();
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    if (!icon_) {
        icon_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger) {
                        Remove();
                        if (clicked) {
                            clicked();
                        }
                    }
                });
    }
    icon_->setToolTip(text);
    icon_->show();
    icon_->showMessage(text, QStringLiteral("Lantor背单词"), QSystemTrayIcon::Information,
                       milliseconds);
}

void CUpdateBalloon::Remove() {
    if (icon_) {
        icon_->hide();
        icon_->deleteLater();
        icon_ = nullptr;
    }
}

}  // namespace vobi
