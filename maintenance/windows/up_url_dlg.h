#pragma once

#include "account/service_request.h"
#include "ui/window.h"

#include <functional>

namespace vobi {

// The feedback dialog ("iLanDialog", "dlg_upurl.xml"): the message "Feedback" and a
// contact "contact" go to the feedback service's "/add.do"; a reply beginning with "501"
// thanks the user ("suggestOK"), anything else says it failed ("suggestFail"); either way
// the dialog then closes. An empty message sends nothing ("inputSuggest").
class CUpUrlDlg : public WindowImplBase {
public:
    // feedbackServer: base address of the feedback service.
    explicit CUpUrlDlg(QString feedbackServer) : server_(std::move(feedbackServer)) {}
    ~CUpUrlDlg() override;

    QString GetWindowClassName() const override { return QStringLiteral("iLanDialog"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_upurl.xml"); }
    void Notify(TNotifyUI& msg) override;

    // Shows a [Message] text by key (default: the message dialog over this one).
    std::function<void(const QString& key)> showMessage;
    bool Sending() const { return request_.Busy(); }
    int requestsSent = 0;

private:
    void Submit();

    QString server_;
    ServiceRequest request_;
    bool waitCursor_ = false;
};

}  // namespace vobi
