#include "account/windows/login_wnd.h"

#include "account/account_client.h"
#include "account/windows/credential_store.h"
#include "account/windows/local_login.h"
#include "account/windows/login_msg_wnd.h"
#include "account/windows/register_wnd.h"
#include "account/windows/web_windows.h"
#include "content/user_folder.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/trace.h"
#include "settings/messages.h"
#include "settings/settings.h"
#include "ui/message_dlg.h"

namespace vobi {

// What the login worker hands back.
struct CLoginWnd::Outcome {
    bool success = false;
    QString message;
    QString record;  // the local record to write after a success
};

namespace {

const QString kBadName = QStringLiteral("用户名里有不能使用的字符，请换一个名字。");

}  // namespace

CLoginWnd::CLoginWnd(AppSettings& settings, RegistryStore& registry, CredentialStore& credentials)
    : settings_(settings), registry_(registry), credentials_(credentials) {}

CLoginWnd::~CLoginWnd() = default;

void CLoginWnd::Notify(TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == QLatin1String("windowinit")) {
        OnWindowInit();
    } else if (msg.sType == QLatin1String("tab")) {
        if (name == QLatin1String("UserName")) {
            SetControlFocus(QStringLiteral("PassWord"));
        } else if (name == QLatin1String("PassWord")) {
            SetControlFocus(QStringLiteral("UserName"));
        }
    } else if (msg.sType == QLatin1String("selectchanged") && !filling_) {
        AppSettings& s = settings_;
        if (name == QLatin1String("AutoLogin")) {
            s.autoLogin = GetCheck(name);
            WriteSettingInt(settings_, QStringLiteral("window"), QStringLiteral("AutoLogin"),
                            s.autoLogin);
        } else if (name == QLatin1String("KeepPassword")) {
            s.keepPassword = GetCheck(name);
            WriteSettingInt(settings_, QStringLiteral("window"), QStringLiteral("KeepPassword"),
                            s.keepPassword);
        }
    } else if (msg.sType == QLatin1String("click")) {
        if (name == QLatin1String("BtnLogin")) {
            AppendLog(QStringLiteral("使用通行证登录"));
            StartLogin();
        } else if (name == QLatin1String("BtnVisitor")) {
            result = kVisitor;
            Close(result);
        } else if (name == QLatin1String("btnClose")) {
            result = kClosed;
            Close(result);
        } else if (name == QLatin1String("BtnRegister")) {
            OnRegister();
        } else if (name == QLatin1String("QQlogin")) {
            AppendLog(QStringLiteral("使用QQ登录"));
            OnQqLogin();
        } else if (name == QLatin1String("BtnBackWord")) {
            OnRecoverPassword();
        }
    }
}

std::intptr_t CLoginWnd::HandleMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam, bool& handled) {
    if (message == msg::kKeyDown &&
        (static_cast<int>(wParam) == Qt::Key_Return || static_cast<int>(wParam) == Qt::Key_Enter)) {
        if (!busy_) {
            StartLogin();
        }
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

void CLoginWnd::OnQqLogin() {
    CLoginWndForQQ qq;
    if (!qq.Create(this, QStringLiteral("QQ登录"), WindowStyle::Dialog)) {
        return;
    }
    qq.CenterWindow();
    qq.ShowModal();
    if (qq.result != 1) {
        return;  // closed: the login window stays as it was
    }
    // The name comes from the page's address: it passed the check a typed name passes.
    userName = qq.userName;
    result = kLoggedIn;
    Close(result);
}

void CLoginWnd::OnWindowInit() {
    AppSettings& s = settings_;
    filling_ = true;
    SetCheck(QStringLiteral("AutoLogin"), s.autoLogin);
    SetCheck(QStringLiteral("KeepPassword"), s.keepPassword);
    filling_ = false;
    const QString name = s.autoLogin ? s.userName
                                     : GetProfileString(s.configPath, QStringLiteral("Login"),
                                                        QStringLiteral("Name"));
    if (!s.autoLogin) {
        s.userName = name;
        if (name.isEmpty()) {
            return;
        }
        SetControlText(QStringLiteral("UserName"), name);
        if (!s.keepPassword) {
            return;
        }
    }
    const int id = WindowId();
    const bool autoLogin = s.autoLogin;
    auto fill = [id, name, autoLogin](std::optional<QString> remembered) {
        auto* w = dynamic_cast<CLoginWnd*>(WindowImplBase::FromId(id));
        if (!w || w->IsClosed()) {
            return;
        }
        const QString password = remembered.value_or(QString());
        if (!autoLogin) {
            w->SetControlText(QStringLiteral("PassWord"), password);
            return;
        }
        if (name.isEmpty() || password.isEmpty()) {
            // Nothing to log in with: auto-login is switched off for the future.
            w->filling_ = true;
            w->SetCheck(QStringLiteral("AutoLogin"), false);
            w->filling_ = false;
            w->settings_.autoLogin = false;
            WriteSettingInt(w->settings_, QStringLiteral("window"), QStringLiteral("AutoLogin"), 0);
            w->SetControlText(QStringLiteral("UserName"), name);
            return;
        }
        w->SetControlText(QStringLiteral("UserName"), name);
        w->SetControlText(QStringLiteral("PassWord"), password);
        w->StartLogin();
    };
    if (name.isEmpty()) {
        fill(std::nullopt);
    } else {
        credentials_.Read(name, fill);
    }
}

void CLoginWnd::SetInputsEnabled(bool enabled) {
    for (const char* name : {"UserName", "PassWord", "BtnLogin", "BtnVisitor", "BtnRegister"}) {
        SetControlEnabled(QLatin1String(name), enabled);
    }
}

void CLoginWnd::StartLogin() {
    userName = GetControlText(QStringLiteral("UserName")).trimmed();
    password = GetControlText(QStringLiteral("PassWord"));
    if (!IsValidUserFolderName(userName)) {
        CLoginMsgWnd message(2, userName.isEmpty() ? LoadMessageText(QStringLiteral("login"),
                                                                     QStringLiteral("UserNameNull"))
                                                   : kBadName);
        message.Create(this, QString(), WindowStyle::Dialog);
        message.CenterWindow();
        message.ShowModal();
        return;
    }
    busy_ = true;
    SetInputsEnabled(false);
    const QString name = userName;
    const QString secret = password;
    const QString url = serviceUrl;
    const int timeoutMs = serviceTimeoutMs;
    login_.Start(
        [name, secret, url, timeoutMs] {
            Outcome outcome;
            outcome.success = CheckLocalLogin(name, secret);
            if (!outcome.success) {
                CAccountClient client(url, url, timeoutMs);
                outcome.success = client.Login(name, secret) == 1;
                outcome.message = client.message();
            }
            if (outcome.success) {
                outcome.record = HashLocalPassword(secret);
            }
            return outcome;
        },
        [this](const Outcome& outcome) { FinishLogin(outcome); });
}

void CLoginWnd::FinishLogin(const Outcome& outcome) {
    busy_ = false;
    if (IsClosed()) {
        return;
    }
    if (!outcome.success) {
        SetInputsEnabled(true);
        CLoginMsgWnd failure(2, outcome.message);
        failure.Create(this, QString(), WindowStyle::Dialog);
        failure.CenterWindow();
        failure.ShowModal();
        return;
    }
    AppSettings& s = settings_;
    userFolder = UserDataPath(QStringLiteral("User\\") + userName + QStringLiteral("\\"));
    s.userName = userName;
    s.userFolder = userFolder;
    WriteLocalLogin(userName, outcome.record);
    result = kLoggedIn;
    WriteProfileString(s.configPath, QStringLiteral("Login"), QStringLiteral("Name"), userName);
    RememberAccount();
    Close(result);
}

void CLoginWnd::RememberAccount() {
    credentials_.Write(userName, password);
    if (!mobile.isEmpty()) {
        registry_.WriteString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Vobi\\mobile"),
                              userName, mobile);
    }
}

void CLoginWnd::OnRegister() {
    CRegister reg;
    reg.serviceUrl = serviceUrl;
    reg.Create(this, QStringLiteral("注册"), WindowStyle::Dialog);
    reg.CenterWindow();
    if (reg.ShowModal() != 1) {
        return;
    }
    CLoginMsgWnd done(1);
    done.Create(this, QString(), WindowStyle::Dialog);
    done.CenterWindow();
    done.ShowModal();
    userName = reg.userName;
    password = reg.password;
    mobile = reg.phone;
    RememberAccount();
    SetControlText(QStringLiteral("UserName"), userName);
    SetControlText(QStringLiteral("PassWord"), password);
}

void CLoginWnd::OnRecoverPassword() {
    const QString name = GetControlText(QStringLiteral("UserName")).trimmed();
    auto tell = [this](int kind, const QString& text) {
        CLoginMsgWnd message(kind, text);
        message.Create(this, QString(), WindowStyle::Dialog);
        message.CenterWindow();
        message.ShowModal();
    };
    if (name.isEmpty()) {
        // Whose password is to be recovered must be known before the service is asked.
        QString text = LoadMessageText(QStringLiteral("login"), QStringLiteral("UserNameNull"));
        tell(4, text.isEmpty() ? QStringLiteral("请先输入用户名。") : text);
        SetControlFocus(QStringLiteral("UserName"));
        return;
    }
    struct Lookup {
        int found = 0;
        bool answered = false;
        QString phone;
        QString message;
    };
    const QString url = serviceUrl;
    const int timeoutMs = serviceTimeoutMs;
    // The look-up runs on a worker; the window keeps painting, its button shows it waits.
    SetControlEnabled(QStringLiteral("BtnBackWord"), false);
    recoveryLookup_.Start(
        [name, url, timeoutMs] {
            Lookup lookup;
            int points = 0;
            CAccountClient client(url, url, timeoutMs);
            lookup.found = client.GetUserInfo(name, lookup.phone, points);
            lookup.answered = client.userInfoAnswered();
            lookup.message = client.message();
            return lookup;
        },
        [this, name, tell](const Lookup& lookup) {
            SetControlEnabled(QStringLiteral("BtnBackWord"), true);
            if (IsClosed()) {
                return;
            }
            if (!lookup.answered) {
                // The service could not be asked: that says nothing about the account's phone.
                tell(2,
                     lookup.message.isEmpty() ? CAccountClient::kGenericMessage : lookup.message);
                return;
            }
            if (lookup.found == 1 && !lookup.phone.isEmpty()) {
                CBackPwWnd recover;
                recover.userName = name;
                recover.phone = lookup.phone;
                recover.serviceUrl = serviceUrl;
                recover.Create(this, QStringLiteral("找回密码"), WindowStyle::Dialog);
                recover.CenterWindow();
                recover.ShowModal();
                return;
            }
            tell(4, LoadMessageText(QStringLiteral("Login"), QStringLiteral("NoPhone")));
        });
}

}  // namespace vobi
