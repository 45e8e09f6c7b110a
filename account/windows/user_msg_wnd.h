#pragma once

#include "account/progress_sync.h"
#include "account/service_request.h"
#include "ui/window.h"

#include <QString>

namespace vobi {

class BookSelection;

// The small window of the progress upload on exit: shows each step's text while the
// transfers run on workers, offers a retry after a failure, and clears [book] "CanUpData"
// once both the progress and the hard-word book are on the service.
class CUserMsgWnd : public WindowImplBase {
public:
    static constexpr int kUploadMode = 2;

    // `sync` and `book` must outlive the window.
    CUserMsgWnd(CProgressSync& sync, BookSelection& book, ProgressSnapshot snapshot,
                int mode = kUploadMode);

    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_usermsg.xml"); }
    void Notify(TNotifyUI& msg) override;

    // 0 none, 3 the progress upload failed, 4 the hard-word upload failed.
    int failureStep() const { return failureStep_; }
    bool Busy() const { return request_.Busy(); }

private:
    void Start();
    void Fail(int step, const char* key);

    CProgressSync& sync_;
    BookSelection& book_;
    ProgressSnapshot snapshot_;
    int mode_;
    int failureStep_ = 0;
    QString failureText_;
    ServiceRequest request_;
};

}  // namespace vobi
