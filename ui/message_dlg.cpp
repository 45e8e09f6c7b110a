/*
 * Runs the modal message box: the style decides the wording and the visible buttons when the
 * window is initialised, a button click closes it with 1 or 0, and two helper functions wrap
 * creation, centring and the modal loop, handing that number back to the caller.
 */
#include "ui/message_dlg.h"

#include "settings/messages.h"

namespace vobi {

// ---------------------------------------------------------------- CMessageDlg

QString CMessageDlg::TextForStyle(int style, const QString& text) {
    // Styles 7 and 9 take their text from the language file and drop the caller's: style 9 with
    // "abc" still shows the "DownOk" text.
    switch (style) {
        case 7:
            return LoadMessageText(QStringLiteral("message"), QStringLiteral("StudyHardWordOk"));
        case 9:
            return LoadMessageText(QStringLiteral("message"), QStringLiteral("DownOk"));
        default:
            return text;
    }
}

void CMessageDlg::InitWindow() {
    SetControlText(QStringLiteral("text"), TextForStyle(style_, text_));
    const bool question = style_ == 6 || style_ == 7;
    const bool none = style_ == 5;
    SetControlVisible(QStringLiteral("btnSure"), !question && !none);
    SetControlVisible(QStringLiteral("btnYes"), question);
    SetControlVisible(QStringLiteral("btnNo"), question);
    if (CControlUI* title = FindControl(QStringLiteral("title"))) {
        title->SetText(GetCaption());
    }
}

void CMessageDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == u"click" && msg.pSender) {
        const QString& name = msg.pSender->GetName();
        if (name == u"btnYes" || name == u"btnSure") {
            Close(1);
            return;
        }
        if (name == u"btnNo" || name == u"btnClose") {
            Close(0);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

int ShowMessageText(WindowImplBase* parent, const QString& text, int style) {
    CMessageDlg dlg(style, text);
    // A window that could not be created gives 0, the same result as a refusal, so callers act
    // only on 1.
    if (!dlg.Create(parent, QStringLiteral("提示"), WindowStyle::Dialog)) {
        return 0;
    }
    dlg.CenterWindow();
    return dlg.ShowModal();
}

int ShowMessageByKey(WindowImplBase* parent, const QString& key, int style) {
    return ShowMessageText(parent, LoadMessageText(QStringLiteral("Message"), key), style);
}

}  // namespace vobi
