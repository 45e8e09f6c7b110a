#pragma once

#include "account/service_request.h"
#include "ui/window.h"

#include <QString>

#include <functional>

namespace vobi {

class RegistryStore;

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

// The base of the three windows that ask for an SMS code: the count-down on its timer and
// what the opener sets and reads.
class CCodeWnd : public WindowImplBase {
public:
    CCodeWnd(int timerId, const QString& codeButton) : countdown_(this, timerId, codeButton) {}
    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    int result = 0;
    QString userName;
    QString phone;
    QString receivedCode;
    QString serviceUrl;

protected:
    // The "GetCode" button of the phone-binding and recovery windows: asks the service to send
    // a code to `phone`; the button waits disabled. A code received goes into receivedCode,
    // hides "CodeError" and starts the count-down; a failed reply calls `showFailure`.
    void RequestCodeFromButton(std::function<void()> showFailure);

    CodeCountdown countdown_;
    // The service calls run on workers; a closed window drops their results.
    ServiceRequest codeRequest_;  // the SMS code
    ServiceRequest submit_;       // the registration or the account change
};

// Registration, optionally with a phone confirmed by an SMS code.
class CRegister : public CCodeWnd {
public:
    CRegister() : CCodeWnd(99, QStringLiteral("GetPhoneCode")) {}
    QString GetSkinFile() const override { return QStringLiteral("dlg_Register.xml"); }
    void Notify(TNotifyUI& msg) override;

    QString password;

private:
    void OnGetCode();
    void OnRegister();
    void ShowError(const QString& label, const QString& key);
    void SetInputsEnabled(bool enabled);
    void ShowCodeControls(bool show);
};

// Binds a phone to the logged-in account.
class CMobileBd : public CCodeWnd {
public:
    // `registry` keeps the new mobile number; it must outlive the window.
    explicit CMobileBd(RegistryStore& registry)
        : CCodeWnd(100, QStringLiteral("GetCode")), registry_(registry) {}
    QString GetSkinFile() const override { return QStringLiteral("dlg_mobile.xml"); }
    void Notify(TNotifyUI& msg) override;

private:
    void ShowCodeError();

    RegistryStore& registry_;
};

// Sets a new password after a code sent to the user's bound phone.
class CBackPwWnd : public CCodeWnd {
public:
    CBackPwWnd() : CCodeWnd(100, QStringLiteral("GetCode")) {}
    QString GetSkinFile() const override { return QStringLiteral("dlg_backpw.xml"); }
    void Notify(TNotifyUI& msg) override;
};

// The reply of a code request that means failure.
bool IsFailedCodeReply(const QString& reply);

}  // namespace vobi
