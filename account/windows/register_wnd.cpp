#include "account/windows/register_wnd.h"

#include "account/account_client.h"
#include "account/windows/login_msg_wnd.h"
#include "content/user_folder.h"
#include "platform/registry.h"
#include "settings/messages.h"
#include "ui/message_dlg.h"

#include <QApplication>
#include <QCursor>
#include <QHash>

namespace vobi {
namespace {

QString LoginText(const char* key) {
    return LoadMessageText(QStringLiteral("login"), QLatin1String(key));
}

// What an account change hands back from its worker.
struct ServiceAnswer {
    int result = 0;
    QString message;
};

void ShowLoginMessage(WindowImplBase* parent, int kind, const QString& text = {}) {
    CLoginMsgWnd message(kind, text);
    message.Create(parent, QString(), WindowStyle::Dialog);
    message.CenterWindow();
    message.ShowModal();
}

}  // namespace

bool IsFailedCodeReply(const QString& reply) {
    return reply.isEmpty() || reply == QLatin1String("0") || reply == QLatin1String("-333") ||
           reply == QLatin1String("-111") || reply == QLatin1String("-222");
}

// ---------------------------------------------------------------- count-down

void CodeCountdown::Start() {
    seconds_ = kSeconds;
    window_->SetControlVisible(button_, false);
    window_->SetControlVisible(QStringLiteral("CodeTime"), true);
    window_->SetControlText(QStringLiteral("CodeTime"),
                            QStringLiteral("获取验证码(%1)").arg(seconds_));
    window_->SetTimer(timerId_, 1000);
}

void CodeCountdown::Stop() {
    window_->KillTimer(timerId_);
    window_->SetControlVisible(button_, true);
    window_->SetControlVisible(QStringLiteral("CodeTime"), false);
}

bool CodeCountdown::OnTimer(int id) {
    if (id != timerId_) {
        return false;
    }
    window_->SetControlText(QStringLiteral("CodeTime"),
                            QStringLiteral("获取验证码(%1)").arg(seconds_));
    if (seconds_ <= 0) {
        Stop();
    } else {
        --seconds_;
    }
    return true;
}

std::intptr_t CCodeWnd::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) {
    if (message == msg::kTimer && countdown_.OnTimer(static_cast<int>(wParam))) {
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

void CCodeWnd::RequestCodeFromButton(std::function<void()> showFailure) {
    receivedCode.clear();
    SetControlEnabled(QStringLiteral("GetCode"), false);
    const QString url = serviceUrl;
    codeRequest_.Start([url, number = phone] { return CAccountClient(url, url).RegCode(number); },
                       [this, showFailure = std::move(showFailure)](const QString& reply) {
                           SetControlEnabled(QStringLiteral("GetCode"), true);
                           if (IsClosed()) {
                               return;
                           }
                           if (IsFailedCodeReply(reply)) {
                               showFailure();
                               return;
                           }
                           receivedCode = reply;
                           SetControlVisible(QStringLiteral("CodeError"), false);
                           countdown_.Start();
                       });
}

// ---------------------------------------------------------------- CRegister

void CRegister::Notify(TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == QLatin1String("windowinit")) {
        ShowCodeControls(false);
    } else if (msg.sType == QLatin1String("tab")) {
        static const QStringList order = {"UserName", "PassWord", "PassWordOk", "Phone",
                                          "PhoneCode"};
        const qsizetype i = order.indexOf(name);
        if (i >= 0) {
            SetControlFocus(order[(i + 1) % order.size()]);
        }
    } else if (msg.sType == QLatin1String("textchanged")) {
        // An error is about what was typed: it goes as soon as its field changes.
        static const QHash<QString, QStringList> errorsOf = {
            {QStringLiteral("UserName"), {QStringLiteral("NError")}},
            {QStringLiteral("PassWord"), {QStringLiteral("PWError"), QStringLiteral("PWCError")}},
            {QStringLiteral("PassWordOk"), {QStringLiteral("PWCError")}},
            {QStringLiteral("Phone"), {QStringLiteral("PhError"), QStringLiteral("PhCdError")}},
            {QStringLiteral("PhoneCode"), {QStringLiteral("PhCdError")}},
        };
        for (const QString& label : errorsOf.value(name)) {
            SetControlVisible(label, false);
        }
        if (errorsOf.contains(name)) {
            SetControlVisible(QStringLiteral("ErrorText"), false);
        }
        if (name == QLatin1String("Phone")) {
            SetControlVisible(QStringLiteral("CodeSent"), false);
            ShowCodeControls(GetControlText(name).size() == 11);
        }
    } else if (msg.sType == QLatin1String("click")) {
        if (name == QLatin1String("GetPhoneCode")) {
            OnGetCode();
        } else if (name == QLatin1String("BtnRegister")) {
            OnRegister();
        } else if (name == QLatin1String("BtnClear")) {
            for (const char* edit : {"UserName", "PassWord", "PassWordOk", "Phone", "PhoneCode"}) {
                SetControlText(QLatin1String(edit), QString());
            }
            for (const char* label :
                 {"NError", "PWError", "PWCError", "PhError", "PhCdError", "CodeSent"}) {
                SetControlVisible(QLatin1String(label), false);
            }
        } else if (name == QLatin1String("btnClose")) {
            result = 0;
            Close(result);
        }
    }
}

void CRegister::ShowCodeControls(bool show) {
    for (const char* name : {"CodeBk", "CodeEidtBk", "PhoneCode", "GetPhoneCode"}) {
        SetControlVisible(QLatin1String(name), show);
    }
}

void CRegister::ShowError(const QString& label, const QString& key) {
    SetControlText(label, LoadMessageText(QStringLiteral("login"), key));
    SetControlVisible(label, true);
}

void CRegister::SetInputsEnabled(bool enabled) {
    for (const char* name : {"UserName", "PassWord", "PassWordOk", "Phone", "PhoneCode",
                             "GetPhoneCode", "BtnRegister", "BtnClear"}) {
        SetControlEnabled(QLatin1String(name), enabled);
    }
}

void CRegister::OnGetCode() {
    const QString number = GetControlText(QStringLiteral("Phone"));
    if (number.isEmpty()) {
        ShowError(QStringLiteral("PhCdError"), QStringLiteral("PhoneNull"));
        return;
    }
    SetControlVisible(QStringLiteral("PhCdError"), false);
    SetControlVisible(QStringLiteral("CodeSent"), false);
    countdown_.Start();
    const QString url = serviceUrl;
    codeRequest_.Start([url, number] { return CAccountClient(url, url).RegCode(number); },
                       [this](const QString& reply) {
                           if (IsClosed()) {
                               return;
                           }
                           if (IsFailedCodeReply(reply)) {
                               countdown_.Stop();
                               ShowError(QStringLiteral("PhCdError"),
                                         QStringLiteral("PhoneCodeFail"));
                               return;
                           }
                           receivedCode = reply;
                           // Tell the child (and the parent holding the phone) that a
                           // message is on its way.
                           const QString sent = LoginText("PhoneCodeSent");
                           SetControlText(QStringLiteral("CodeSent"),
                                          sent.isEmpty() ? QStringLiteral("验证码已发送") : sent);
                           SetControlVisible(QStringLiteral("CodeSent"), true);
                       });
}

void CRegister::OnRegister() {
    SetInputsEnabled(false);
    for (const char* label : {"NError", "PWError", "PWCError", "PhError", "ErrorText"}) {
        SetControlVisible(QLatin1String(label), false);
    }
    userName = GetControlText(QStringLiteral("UserName"));
    password = GetControlText(QStringLiteral("PassWord"));
    phone = GetControlText(QStringLiteral("Phone"));

    // Presence: the first failure is shown at once.
    QString label;
    QString key;
    if (userName.isEmpty()) {
        label = "NError", key = "UserNameNull";
    } else if (password.isEmpty()) {
        label = "PWError", key = "PassWordNull";
    } else if (phone.size() == 11 && receivedCode.isEmpty()) {
        label = "PhCdError", key = "PhoneCodeNull";
    } else if (!phone.isEmpty() && phone.size() != 11) {
        label = "PhError", key = "PhoneError";
    }
    if (!label.isEmpty()) {
        ShowError(label, key);
        SetInputsEnabled(true);
        return;
    }
    // The later checks go on after a failure; the last one found is shown.
    if (userName.size() > 15 || userName.size() < 3) {
        label = "NError", key = "UserNameLong";
    } else if (!IsValidUserFolderName(userName)) {
        label = "NError", key = "UserNameLong";
    }
    if (password.size() <= 5) {
        label = "PWCError", key = "PassWordLong";
    }
    if (password != GetControlText(QStringLiteral("PassWordOk"))) {
        label = "PWCError", key = "PassWordNoSame";
    }
    bool withPhone = false;
    if (phone.size() == 11) {
        countdown_.Stop();
        if (receivedCode == QLatin1String("0") ||
            GetControlText(QStringLiteral("PhoneCode")) != receivedCode) {
            label = "PhCdError", key = "PhoneCodeError";
        } else {
            withPhone = true;
        }
    }
    if (!label.isEmpty()) {
        SetInputsEnabled(true);
        if (key == QLatin1String("UserNameLong") && userName.size() >= 3 && userName.size() <= 15) {
            // A name of the right length with characters a folder name cannot hold.
            SetControlText(label, QStringLiteral("用户名里有不能使用的字符，请换一个名字。"));
            SetControlVisible(label, true);
        } else {
            ShowError(label, key);
        }
        return;
    }
    // The inputs stay disabled while the service is asked.
    const QString url = serviceUrl;
    submit_.Start(
        [url, name = userName, secret = password, number = phone, withPhone] {
            CAccountClient client(url, url);
            const int registered = client.Register(name, secret, number, withPhone);
            return ServiceAnswer{registered, client.message()};
        },
        [this](const ServiceAnswer& answer) {
            if (IsClosed()) {
                return;
            }
            if (answer.result == 1) {
                // The password is remembered by the login window in the credential store; it
                // is never written anywhere else.
                result = 1;
                Close(result);
                return;
            }
            SetInputsEnabled(true);
            SetControlText(QStringLiteral("ErrorText"),
                           answer.message.isEmpty() ? QStringLiteral("注册失败") : answer.message);
            SetControlVisible(QStringLiteral("ErrorText"), true);
        });
}

// ---------------------------------------------------------------- CMobileBd

void CMobileBd::ShowCodeError() {
    SetControlText(QStringLiteral("CodeError"),
                   LoginText(receivedCode.isEmpty() ? "PhoneCodeNull" : "PhoneCodeFail"));
    SetControlVisible(QStringLiteral("CodeError"), true);
}

void CMobileBd::Notify(TNotifyUI& msg) {
    if (msg.sType != QLatin1String("click") || !msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == QLatin1String("GetCode")) {
        phone = GetControlText(QStringLiteral("Mobile"));
        if (phone.size() != 11) {
            SetControlText(QStringLiteral("MobileError"), LoginText("PhoneError"));
            SetControlVisible(QStringLiteral("MobileError"), true);
            return;
        }
        RequestCodeFromButton([this] { ShowCodeError(); });
    } else if (name == QLatin1String("btnbd")) {
        phone = GetControlText(QStringLiteral("Mobile"));
        if (phone.size() != 11) {
            SetControlText(QStringLiteral("MobileError"), LoginText("PhoneError"));
            SetControlVisible(QStringLiteral("MobileError"), true);
            return;
        }
        SetControlVisible(QStringLiteral("MobileError"), false);
        if (receivedCode.isEmpty() || GetControlText(QStringLiteral("Code")) != receivedCode) {
            // A wrong code reads as a failed code; the account is not changed.
            SetControlText(QStringLiteral("CodeError"),
                           LoginText(receivedCode.isEmpty() ? "PhoneCodeNull" : "PhoneCodeFail"));
            SetControlVisible(QStringLiteral("CodeError"), true);
            return;
        }
        SetControlVisible(QStringLiteral("CodeError"), false);
        SetControlEnabled(QStringLiteral("btnbd"), false);
        const QString url = serviceUrl;
        submit_.Start(
            [url, user = userName, number = phone] {
                CAccountClient client(url, url);
                const int changed = client.ModifyUserMobile(user, number);
                return ServiceAnswer{changed, client.message()};
            },
            [this, number = phone](const ServiceAnswer& answer) {
                SetControlEnabled(QStringLiteral("btnbd"), true);
                if (IsClosed()) {
                    return;
                }
                if (answer.result == 1) {
                    registry_.WriteString(RegistryRoot::CurrentUser,
                                          QStringLiteral("SOFTWARE\\Vobi\\mobile"), userName,
                                          number);
                    ShowLoginMessage(this, 3);
                    result = 1;
                    Close(result);
                } else {
                    ShowLoginMessage(this, 2, answer.message);
                }
            });
    } else if (name == QLatin1String("btnClose")) {
        result = 0;
        Close(result);
    }
}

// ---------------------------------------------------------------- CBackPwWnd

void CBackPwWnd::Notify(TNotifyUI& msg) {
    if (msg.sType != QLatin1String("click") || !msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == QLatin1String("GetCode")) {
        RequestCodeFromButton([this] {
            SetControlText(QStringLiteral("CodeError"), LoginText("PhoneCodeFail"));
            SetControlVisible(QStringLiteral("CodeError"), true);
        });
    } else if (name == QLatin1String("btnSure")) {
        const QString newPassword = GetControlText(QStringLiteral("NewPw"));
        const QString code = GetControlText(QStringLiteral("Code"));
        bool ok = true;
        const bool shortPassword = newPassword.size() < 6;
        SetControlVisible(QStringLiteral("NewPwError"), shortPassword);
        ok = ok && !shortPassword;
        const bool differs = GetControlText(QStringLiteral("ReNewPw")) != newPassword;
        SetControlVisible(QStringLiteral("ReNewPwError"), differs);
        ok = ok && !differs;
        if (code.isEmpty() || code != receivedCode) {
            SetControlText(QStringLiteral("CodeError"),
                           LoginText(code.isEmpty() ? "PhoneCodeNull" : "PhoneCodeError"));
            SetControlVisible(QStringLiteral("CodeError"), true);
            ok = false;
        }
        if (!ok) {
            return;
        }
        SetControlVisible(QStringLiteral("CodeError"), false);
        SetControlEnabled(QStringLiteral("btnSure"), false);
        const QString url = serviceUrl;
        submit_.Start(
            [url, user = userName, newPassword] {
                CAccountClient client(url, url);
                const int changed = client.ModifyPassword(user, QString(), newPassword);
                return ServiceAnswer{changed, client.message()};
            },
            [this](const ServiceAnswer& answer) {
                SetControlEnabled(QStringLiteral("btnSure"), true);
                if (IsClosed()) {
                    return;
                }
                if (answer.result == 1) {
                    ShowLoginMessage(this, 5);
                    result = 1;
                    Close(result);
                } else {
                    ShowLoginMessage(this, 2, answer.message);
                }
            });
    } else if (name == QLatin1String("btnNoSure")) {
        Close(result);
    } else if (name == QLatin1String("btnClose")) {
        result = 0;
        Close(result);
    }
}

}  // namespace vobi
