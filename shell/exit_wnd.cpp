#include "shell/exit_wnd.h"

#include "ui/controls.h"

namespace vobi {

void CExitWnd::InitWindow() {
    const bool exit = settings_.exitStyle != 0;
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
            settings_.showExit = show;
            WriteSettingInt(settings_, QStringLiteral("window"), QStringLiteral("ShowExit"), show);
            const int result = GetCheck(QStringLiteral("MinClose")) ? kHideToTray : kExit;
            const int exitStyle = result == kExit ? 1 : 0;
            settings_.exitStyle = exitStyle;
            WriteSettingInt(settings_, QStringLiteral("window"), QStringLiteral("ExitStyle"),
                            exitStyle);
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

}  // namespace vobi
