/*
 * Connects the exam tab's web view with the program. Attach finds the browser and joins it to the
 * event handler, Enter loads the exam list, and the handler's callbacks bring events from the
 * pages back into this class. The browser may be absent at any time, so the methods that use it
 * check it first.
 */
#include "shell/exam_page.h"

#include "account/account_client.h"
#include "content/book_selection.h"
#include "embed/html_event_handler.h"
#include "embed/web_browser.h"
#include "settings/messages.h"
#include "shell/app_context.h"
#include "ui/automation.h"
#include "ui/controls.h"
#include "ui/message_dlg.h"
#include "ui/window.h"

namespace vobi {

CExamPage::CExamPage(PageHost& host, AppContext& context) : host_(host), context_(context) {
    // These callbacks hold a plain pointer to the page, which owns the handler. The login state is
    // looked up at each call, so a login during the session takes effect without new callbacks.
    CHtmlEventHandler::Actions actions;
    actions.openExamAddress = [this](const QString& address) { OpenExamAddress(address); };
    actions.showEarnPoints = [this] { ShowEarnPoints(); };
    actions.isVisitor = [this] { return !context_.settings.loggedIn; };
    actions.askVisitorToLogin = [this] { AskVisitorToLogin(); };
    events_ = std::make_unique<CHtmlEventHandler>(std::move(actions));
    SetAutomationStateField(QStringLiteral("web"), [this] {
        return QJsonValue(browser_ ? browser_->LocationUrl() : QString());
    });
}

CExamPage::~CExamPage() {
    // The state reader registered in the constructor also points to this page, so it is replaced
    // by an empty one before the page goes away.
    SetAutomationStateField(QStringLiteral("web"), {});
    events_->Disconnect();
}

QStringList CExamPage::ClickNames() const {
    return {QStringLiteral("tabExam")};
}

void CExamPage::Attach() {
    if (auto* web = host_.Window().FindControl<CActiveXUI>(QStringLiteral("WebControl"))) {
        // The cast gives null when the hosted widget is of another kind, and the QPointer turns
        // null by itself when the widget is destroyed.
        browser_ = qobject_cast<WebBrowserControl*>(web->GetHostedWidget());
        events_->Connect(browser_);
    }
}

QString CExamPage::ExamListUrl() const {
    BookSelection& book = context_.selection;
    const AppSettings& s = context_.settings;
    // Both values go into a single arg call on purpose. Escaped text can contain sequences such as
    // "%20", which a second chained arg would take for a placeholder. A visitor gets an empty
    // username.
    return events_->ExamListAddress() +
           QStringLiteral("?username=%1&edition=%2")
               .arg(EscapeQueryValue(s.loggedIn ? s.userName : QString()),
                    EscapeQueryValue(book.ReadBookName()));
}

void CExamPage::Enter() {
    events_->UpdateClickRules();
    if (browser_) {
        browser_->Navigate(ExamListUrl());
    }
}

void CExamPage::Click(const QString& name) {
    if (name == QLatin1String("tabExam") && host_.CurrentTab() == PageHost::kExam) {
        ReturnToExamList();
    }
}

void CExamPage::ReturnToExamList() {
    if (!browser_) {
        return;
    }
    const QString current = browser_->LocationUrl();
    // Only the start is compared because the list's own URL carries a query after the address. An
    // empty location means no page is open, so there is nothing to return from.
    if (!current.isEmpty() && !current.startsWith(events_->ExamListAddress())) {
        events_->CallScript(QStringLiteral("reChooseExam"), {QString()});
    }
}

void CExamPage::OpenExamAddress(const QString& address) {
    if (browser_) {
        browser_->Navigate(address.size() < 5 ? ExamListUrl() : address);
    }
}

void CExamPage::AskVisitorToLogin() {
    const int answer =
        ShowMessageText(&host_.Window(),
                        LoadMessageText(QStringLiteral("Login"), QStringLiteral("NoLoginExam")), 6);
    // The login is started only after answer 1, and the click rules are refreshed only if it
    // succeeds; the page itself is not reloaded.
    if (answer == 1 && host_.Login()) {
        events_->UpdateClickRules();
    }
}

void CExamPage::ShowEarnPoints() {
    if (!openUserCentre) {
        return;  // the user centre is not part of this build yet
    }
    switch (openUserCentre()) {
        case 100:
            host_.SelectTab(PageHost::kStudy);
            break;
        case 101:
            host_.SelectTab(PageHost::kWrite);
            break;
        default:
            // Any result other than the two tab switches, 0 included, keeps the user here and
            // reloads the current page.
            if (browser_) {
                browser_->Refresh();
            }
            break;
    }
}

}  // namespace vobi
