#pragma once

#include "settings/settings.h"
#include "ui/window.h"

#include <QString>

#include <memory>

namespace vobi {

class CredentialStore;
class RegistryStore;

// The login window: name and password (checked against the local record first, then the
// account service, on a worker thread), registration, password recovery, visitor mode,
// and the remembered user, password and auto-login choice.
class CLoginWnd : public WindowImplBase {
public:
    // Results handed back to the caller.
    static constexpr int kClosed = 0;
    static constexpr int kLoggedIn = 1;
    static constexpr int kVisitor = 3;
    // The login worker finished (posted to this window).
    static constexpr UINT kLoginDone = msg::kUser + 200;

    // `registry` keeps the users' mobile numbers, `credentials` remembered passwords; both
    // must outlive the window.
    CLoginWnd(AppSettings& settings, RegistryStore& registry, CredentialStore& credentials);
    ~CLoginWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_login.xml"); }
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override;

    int result = kClosed;
    QString userName;
    QString password;
    QString mobile;
    QString userFolder;

    // Base address of the account service for this window ("" = the configured one).
    QString serviceUrl;

private:
    AppSettings& settings_;
    RegistryStore& registry_;
    CredentialStore& credentials_;
    struct Outcome;

    void OnWindowInit();
    void StartLogin();
    void FinishLogin();
    void SetInputsEnabled(bool enabled);
    void OnRegister();
    void OnRecoverPassword();
    void RememberAccount();

    std::shared_ptr<Outcome> outcome_;
    bool busy_ = false;
    bool filling_ = false;
};

}  // namespace vobi
