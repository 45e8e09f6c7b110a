#pragma once

// The one event sink of the program's web pages (the exam list, QQ login, questionnaire and
// goods windows): it watches for the pages that signal success, replaces failed pages with
// the local error page that offers a retry, and turns a few marked elements of the service's
// pages into program actions.

#include "embed/web_browser.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace vobi {

class CHtmlEventHandler : public WebEventHandler {
public:
    // What the hosting page or window does for the page; an unset function is skipped.
    struct Actions {
        // The exam page: open an exam address (shorter than 5 characters: the exam list).
        std::function<void(const QString& address)> openExamAddress;
        // The exam page: show the earn-points page of the user centre ("getScoreBtn").
        std::function<void()> showEarnPoints;
        // True while nobody is logged in; such a click on an exam item asks for a login.
        std::function<bool()> isVisitor;
        std::function<void()> askVisitorToLogin;
        // The QQ login window: the service reported a login with this name (undecoded).
        std::function<void(const QString& userName)> qqLoginSucceeded;
        // The questionnaire window: the survey site showed its completion page.
        std::function<void()> questionnaireCompleted;
    };

    // `serviceBase` is the account service's base address ("http://host:port"), `surveyBase`
    // the survey site's; empty: the configured account service for both.
    explicit CHtmlEventHandler(Actions actions, QString serviceBase = {}, QString surveyBase = {});
    ~CHtmlEventHandler() override;

    // Connects to `browser` (silent, click rules for the current visitor state) / lets it go.
    void Connect(WebBrowserControl* browser);
    void Disconnect();
    WebBrowserControl* Browser() const { return browser_; }
    // Re-applies the click rules (after a login: exam items stop asking).
    void UpdateClickRules();

    // Calls the page's script function with text arguments (quoted as JSON strings); `done`
    // gets whether the function existed and returned.
    void CallScript(const QString& name, const QStringList& arguments,
                    std::function<void(bool ok, const QString& result)> done = {});

    // Addresses of the service's pages.
    QString ExamListAddress() const;  // serviceBase + "/testListPage.exam"
    QString QqLoginAddress() const;   // serviceBase + "/qqLogin.qq"
    const QString& LastFailedAddress() const { return lastFailed_; }
    // UserDataPath("error.html"), written from the program's own copy when missing.
    static QString ErrorPage();

    // WebEventHandler
    bool BeforeNavigate(const QUrl& url, bool topLevel) override;
    void DocumentComplete(const QUrl& url, bool topLevel) override;
    void NavigateError(const QUrl& url, bool topLevel) override;
    void Clicked(const QList<ClickedElement>& path, bool cancelled) override;

    // The user name of a QQ login success address, or "" when the address is none or its name
    // would not be accepted as a typed user name.
    static QString QqLoginUserName(const QString& address, const QString& serviceBase);

private:
    void Retry();

    Actions actions_;
    QString serviceBase_;
    QString surveyBase_;
    QPointer<WebBrowserControl> browser_;
    QString lastFailed_;
};

}  // namespace vobi
