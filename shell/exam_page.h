#pragma once

#include "shell/page.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace vobi {

class WebBrowserControl;
class CHtmlEventHandler;
struct AppContext;

// The exam tab ("tabExam", layout "Exam.xml"): the service's exam list for the chosen book in
// the web view. A click on the tab while an exam is open returns the page to the exam choice;
// the pages' marked links open the user centre's earn-points page, and a visitor who picks an
// exam is asked to log in.
class CExamPage : public CPage {
public:
    CExamPage(PageHost& host, AppContext& context);
    ~CExamPage() override;

    QStringList ClickNames() const override;
    void Attach() override;
    void Enter() override;
    void Click(const QString& name) override;

    // The exam list page with the escaped query "username=..&edition=..".
    QString ExamListUrl() const;
    void ReturnToExamList();
    // Opens an address given by a page (shorter than 5 characters: the exam list page).
    void OpenExamAddress(const QString& address);
    void AskVisitorToLogin();
    void ShowEarnPoints();

    // The user centre at its earn-points page (a window of the account subsystem); returns
    // 100 (go and study), 101 (go to the write test) or 0. Unset: nothing opens.
    std::function<int()> openUserCentre;

    WebBrowserControl* Browser() const { return browser_; }
    CHtmlEventHandler& Events() { return *events_; }

private:
    PageHost& host_;
    AppContext& context_;
    QPointer<WebBrowserControl> browser_;
    std::unique_ptr<CHtmlEventHandler> events_;
};

}  // namespace vobi
