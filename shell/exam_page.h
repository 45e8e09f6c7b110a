#pragma once

#include "shell/page.h"

#include <QPointer>

namespace vobi {

class WebBrowserControl;

// The exam tab ("tabExam", layout "Exam.xml"): the web view with the service's exam pages.
// A click on the tab while an exam is open returns the page to the exam choice.
class CExamPage : public CPage {
public:
    explicit CExamPage(PageHost& host) : host_(host) {}

    QStringList ClickNames() const override;
    void Attach() override;
    void Click(const QString& name) override;

    WebBrowserControl* Browser() const { return browser_; }

private:
    PageHost& host_;
    QPointer<WebBrowserControl> browser_;
};

}  // namespace vobi
