#include "account/windows/user_msg_wnd.h"

#include "content/book_selection.h"
#include "settings/messages.h"

#include <QThread>

namespace vobi {

namespace {
QString UpdataText(const char* key) {
    return LoadMessageText(QStringLiteral("updata"), QLatin1String(key));
}
struct ProgressOutcome {
    bool ok = false;
    QString time;
};
}  // namespace

CUserMsgWnd::CUserMsgWnd(CProgressSync& sync, BookSelection& book, ProgressSnapshot snapshot,
                         int mode)
    : sync_(sync), book_(book), snapshot_(std::move(snapshot)), mode_(mode) {}

void CUserMsgWnd::Start() {
    if (mode_ != kUploadMode) {
        Close(0);
        return;
    }
    failureStep_ = 0;
    failureText_.clear();
    SetControlVisible(QStringLiteral("btnYes"), false);
    SetControlVisible(QStringLiteral("btnRe"), false);
    SetControlText(QStringLiteral("text"), UpdataText("UpUniting"));
    sync_.Prepare(snapshot_);
    CProgressSync* sync = &sync_;
    request_.Start(
        [sync] {
            ProgressOutcome o;
            o.ok = sync->UploadProgress(&o.time);
            return o;
        },
        [this, sync](const ProgressOutcome& o) {
            if (!o.ok) {
                Fail(3, "UpUnitFail");
                return;
            }
            book_.WriteSyncTime(o.time);
            SetControlText(QStringLiteral("text"), UpdataText("UpUnitOk"));
            SetControlText(QStringLiteral("text"), UpdataText("UpHwing"));
            request_.Start(
                [sync] {
                    // A short pause so the child can read the step's text.
                    QThread::msleep(500);
                    return sync->UploadHardWords();
                },
                [this](bool ok) {
                    if (!ok) {
                        Fail(4, "UpHwFail");
                        return;
                    }
                    SetControlText(QStringLiteral("text"), UpdataText("UpHwOk"));
                    book_.WriteCanUpload(false);
                    Close(1);
                });
        });
}

void CUserMsgWnd::Fail(int step, const char* key) {
    failureStep_ = step;
    failureText_ = UpdataText(key);
    SetControlVisible(QStringLiteral("btnYes"), true);
    SetControlVisible(QStringLiteral("btnRe"), true);
    SetControlText(QStringLiteral("text"), failureText_);
}

void CUserMsgWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        Start();
        return;
    }
    if (msg.sType == u"click" && msg.pSender) {
        const QString& name = msg.pSender->GetName();
        if (name == u"btnRe") {
            Start();
            return;
        }
        if (name == u"btnYes" || name == u"btnClose") {
            request_.Cancel();
            Close(0);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

}  // namespace vobi
