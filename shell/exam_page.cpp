#include "shell/exam_page.h"

#include "embed/web_browser.h"
#include "ui/controls.h"
#include "ui/window.h"

namespace vobi {

QStringList CExamPage::ClickNames() const {
    return {QStringLiteral("tabExam")};
}

void CExamPage::Attach() {
    if (auto* web = host_.Window().FindControl<CActiveXUI>(QStringLiteral("WebControl"))) {
        browser_ = qobject_cast<WebBrowserControl*>(web->GetHostedWidget());
        if (browser_) {
            browser_->SetSilent(true);
        }
    }
}

void CExamPage::Click(const QString& name) {
    if (name == QLatin1String("tabExam") && browser_ &&
        browser_->LocationUrl().contains(QLatin1String("/testListPage.exam"))) {
        browser_->CallScript(QStringLiteral("reChooseExam"), {});
    }
}

}  // namespace vobi
