#pragma once

#include "account/service_request.h"
#include "settings/settings.h"
#include "ui/window.h"

#include <QString>

#include <memory>

namespace vobi {

class CredentialStore;
class RegistryStore;

// The login window: name and password (checked against the local record first, then the
// account service, on a worker), registration, password recovery, visitor mode,
// and the remembered user, password and auto-login choice.
class CLoginWnd : public WindowImplBase {
public:
    // Results handed back to the caller.
    static constexpr int kClosed = 0;
    static constexpr int kLoggedIn = 1;
    static constexpr int kVisitor = 3;
    // `registry` keeps the users' mobile numbers, `credentials` remembered passwords; both
    // must outlive the window.
    CLoginWnd(AppSettings& settings, RegistryStore& registry, CredentialStore& credentials);
    ~CLoginWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_login.xml"); }
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    int result = kClosed;
    QString userName;
    QString password;
    QString mobile;
    QString userFolder;

    // Base address of the account service for this window ("" = the configured one).
    QString serviceUrl;
    // Time-out of each of its service requests in milliseconds (0 = the client's own).
    int serviceTimeoutMs = 0;

private:
    AppSettings& settings_;
    RegistryStore& registry_;
    CredentialStore& credentials_;
    struct Outcome;

    void OnWindowInit();
    void StartLogin();
    void FinishLogin(const Outcome& outcome);
    void SetInputsEnabled(bool enabled);
    void OnRegister();
    void OnRecoverPassword();
    void OnQqLogin();
    void RememberAccount();

    ServiceRequest login_;
    ServiceRequest recoveryLookup_;
    bool busy_ = false;
    bool filling_ = false;
};

}  // namespace vobi
