#pragma once

#include "ui/window.h"

#include <QString>

namespace vobi {

// The SMS code count-down of the registration, phone-binding and recovery windows: the
// code button hides, "CodeTime" shows "获取验证码(n)" once a second from 120 down to 0,
// then the button comes back.
class CodeCountdown {
public:
    CodeCountdown(WindowImplBase* window, int timerId, QString button)
        : window_(window), timerId_(timerId), button_(std::move(button)) {}
    void Start();
    // Shows the button again and stops the timer.
    void Stop();
    // A tick of the timer; true when it was this count-down's timer.
    bool OnTimer(int id);
    int SecondsLeft() const { return seconds_; }

    static constexpr int kSeconds = 120;

private:
    WindowImplBase* window_;
    int timerId_;
    QString button_;
    int seconds_ = 0;
};

// Registration, optionally with a phone confirmed by an SMS code.
class CRegister : public WindowImplBase {
public:
    CRegister() : countdown_(this, 99, QStringLiteral("GetPhoneCode")) {}
    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_Register.xml"); }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;

    int result = 0;
    QString userName;
    QString password;
    QString phone;
    QString receivedCode;
    QString serviceUrl;

private:
    void OnGetCode();
    void OnRegister();
    void ShowError(const QString& label, const QString& key);
    void SetInputsEnabled(bool enabled);
    void ShowCodeControls(bool show);

    CodeCountdown countdown_;
};

// Binds a phone to the logged-in account.
class CMobileBd : public WindowImplBase {
public:
    CMobileBd() : countdown_(this, 100, QStringLiteral("GetCode")) {}
    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_mobile.xml"); }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;

    int result = 0;
    QString userName;
    QString phone;
    QString receivedCode;
    QString serviceUrl;

private:
    void ShowCodeError();
    CodeCountdown countdown_;
};

// Sets a new password after a code sent to the user's bound phone.
class CBackPwWnd : public WindowImplBase {
public:
    CBackPwWnd() : countdown_(this, 100, QStringLiteral("GetCode")) {}
    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_backpw.xml"); }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;

    int result = 0;
    QString userName;
    QString phone;
    QString receivedCode;
    QString serviceUrl;

private:
    CodeCountdown countdown_;
};

// The reply of a code request that means failure.
bool IsFailedCodeReply(const QString& reply);

}  // namespace vobi
