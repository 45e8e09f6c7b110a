#include "account/windows/login_msg_wnd.h"

#include "platform/format.h"
#include "settings/messages.h"
#include "ui/controls.h"

namespace vobi {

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
