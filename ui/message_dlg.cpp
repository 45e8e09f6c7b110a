#include "ui/message_dlg.h"

#include "app/messages.h"
#include "app/settings.h"
#include "platform/format.h"
#include "ui/controls.h"

namespace vobi {

// ---------------------------------------------------------------- CMessageDlg

QString CMessageDlg::TextForStyle(int style, const QString& text) {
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
    if (!dlg.Create(parent, QStringLiteral("提示"), WindowStyle::Dialog)) {
        return 0;
    }
    dlg.CenterWindow();
    return dlg.ShowModal();
}

int ShowMessageByKey(WindowImplBase* parent, const QString& key, int style) {
    return ShowMessageText(parent, LoadMessageText(QStringLiteral("Message"), key), style);
}

// ---------------------------------------------------------------- CExitWnd

void CExitWnd::InitWindow() {
    const bool exit = Settings().exitStyle != 0;
    if (auto* o = FindControl<COptionUI>(QStringLiteral("ExitClose"))) {
        o->Selected(exit, false);
    }
    if (auto* o = FindControl<COptionUI>(QStringLiteral("MinClose"))) {
        o->Selected(!exit, false);
    }
}

void CExitWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == u"click" && msg.pSender) {
        const QString& name = msg.pSender->GetName();
        if (name == u"btnYes") {
            const int show = GetCheck(QStringLiteral("show")) ? 1 : 0;
            Settings().showExit = show;
            WriteSettingInt(QStringLiteral("window"), QStringLiteral("ShowExit"), show);
            const int result = GetCheck(QStringLiteral("MinClose")) ? kHideToTray : kExit;
            const int exitStyle = result == kExit ? 1 : 0;
            Settings().exitStyle = exitStyle;
            WriteSettingInt(QStringLiteral("window"), QStringLiteral("ExitStyle"), exitStyle);
            Close(result);
            return;
        }
        if (name == u"btnNo" || name == u"btnClose") {
            Close(kCancel);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

// ---------------------------------------------------------------- CLoginMsgWnd

QString CLoginMsgWnd::TextForKind(int kind, const QString& text) {
    const QString section = QStringLiteral("login");
    switch (kind) {
        case 0:
            return FormatPrintf(LoadMessageText(section, QStringLiteral("LoginOk")), {text});
        case 1:
            return LoadMessageText(section, QStringLiteral("RegisterOk"));
        case 3:
            return LoadMessageText(section, QStringLiteral("BdOk"));
        case 5:
            return LoadMessageText(section, QStringLiteral("BackPwOk"));
        default:
            return text;
    }
}

void CLoginMsgWnd::InitWindow() {
    SetControlText(QStringLiteral("text"), TextForKind(kind_, text_));
    if (CControlUI* title = FindControl(QStringLiteral("title"))) {
        title->SetText(GetCaption());
    }
}

void CLoginMsgWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == u"click" && msg.pSender) {
        const QString& name = msg.pSender->GetName();
        if (name == u"btnYes" || name == u"btnsure") {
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

}  // namespace vobi
