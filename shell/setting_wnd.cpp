/*
 * Edits the caller's settings record in place and writes changes through to the settings file as
 * the boxes change. Notifications enter through Notify; a selectchanged either switches and fills
 * a page or stores the whole page on show, whichever box sent it. FillPage has to run for a page
 * before its store method, because storing reads the state of the boxes back. filling_ blocks
 * storing while code sets the boxes, and filledPage_ tells which page's boxes were loaded last.
 */
#include "shell/setting_wnd.h"

#include "platform/registry.h"
#include "settings/settings.h"
#include "shell/shell_rules.h"
#include "ui/container.h"

#include <QCoreApplication>

namespace vobi {
namespace {

// The index is the page number used by SelectPage, FillPage and startPage, so the order must match
// the pages of "switchSetting".
const QString kPages[] = {QStringLiteral("tabSettingGen"), QStringLiteral("tabSettingWrite"),
                          QStringLiteral("tabSettingAbout")};

struct Choice {
    const char* control;
    int value;
};
constexpr Choice kCounts[] = {{"checkNum10", 10}, {"checkNum20", 20}, {"checkNum30", 30}};
constexpr Choice kTimes[] = {{"checktime20", 20}, {"checktime30", 30}, {"checktime40", 40}};

}  // namespace

void CSettingWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == QLatin1String("windowinit")) {
        OnWindowInit();
    } else if (msg.sType == QLatin1String("selectchanged") && msg.pSender) {
        OnSelectChanged(msg.pSender->GetName());
    } else if (msg.sType == QLatin1String("click") && msg.pSender) {
        const QString name = msg.pSender->GetName();
        if (name == QLatin1String("btnClose")) {
            // Hands the caller 1 if a store method ran while the dialog was open, otherwise the
            // initial 0.
            Close(result);
        } else if (name == QLatin1String("btnMin")) {
            Minimize();
        }
    }
}

void CSettingWnd::OnWindowInit() {
    if (startPage == 1) {
        // With filling_ set, a selectchanged caused by SetCheck is ignored, so the page is
        // switched explicitly afterwards.
        filling_ = true;
        SetCheck(kPages[1], true);
        filling_ = false;
        SelectPage(1);
    }
    FillPage(page_);
}

void CSettingWnd::SelectPage(int page) {
    page_ = page;
    if (auto* tabs = FindControl<CTabLayoutUI>(QStringLiteral("switchSetting"))) {
        tabs->SelectItem(page);
    }
}

void CSettingWnd::OnSelectChanged(const QString& sender) {
    if (filling_) {
        return;  // boxes being filled from the settings store nothing
    }
    for (int i = 0; i < 3; ++i) {
        if (sender == kPages[i]) {
            // Changing tabs can report both the old and the new option; only the one now selected
            // may switch the page.
            if (!GetCheck(sender)) {
                return;  // the page option that lost its selection
            }
            SelectPage(i);
        }
    }
    // A page just switched to still has stale boxes, so it is filled and nothing is stored. From
    // page 0, a click on "tabSettingWrite" fills page 1; a following click on "checkNum20" finds
    // both numbers at 1 and stores.
    if (page_ != filledPage_) {
        FillPage(page_);
        return;
    }
    if (page_ == 0) {
        StoreGeneralPage();
    } else if (page_ == 1) {
        StoreTestsPage();
    }
}

void CSettingWnd::FillPage(int page) {
    const AppSettings& s = settings_;
    filling_ = true;
    if (page == 0) {
        SetCheck(QStringLiteral("checkAutoUpdate"), s.canUpdate);
        SetCheck(QStringLiteral("checkAutoLogin"), s.autoLogin);
        SetCheck(QStringLiteral("checkAutoRun"), s.autoStart);
        SetCheck(QStringLiteral("checkExit"), s.exitStyle != 1);
        SetCheck(QStringLiteral("checkShortCut"), s.shortCut == 1);
    } else if (page == 1) {
        // A value outside the table, such as 25, leaves all three options clear.
        for (const Choice& c : kCounts) {
            SetCheck(QLatin1String(c.control), s.testCount == c.value);
        }
        for (const Choice& c : kTimes) {
            SetCheck(QLatin1String(c.control), s.testTime == c.value);
        }
    } else if (page == 2) {
        const auto version = registry_.ReadString(
            RegistryRoot::CurrentUser, QStringLiteral("Software\\Vobi"), QStringLiteral("Version"));
        SetControlText(QStringLiteral("version"), version.value_or(QString()));
    }
    filling_ = false;
    filledPage_ = page;
}

void CSettingWnd::StoreGeneralPage() {
    AppSettings& s = settings_;
    const QString window = QStringLiteral("window");
    // Writes only on a difference and returns whether there was one, so the auto-start entry below
    // is touched only when its box really changed.
    auto storeFlag = [&](const char* control, bool& field, const char* key) {
        const bool checked = GetCheck(QLatin1String(control));
        if (checked != field) {
            field = checked;
            WriteSettingInt(settings_, window, QLatin1String(key), checked ? 1 : 0);
            return true;
        }
        return false;
    };
    storeFlag("checkAutoUpdate", s.canUpdate, "CanUpdate");
    storeFlag("checkAutoLogin", s.autoLogin, "AutoLogin");
    if (storeFlag("checkAutoRun", s.autoStart, "AutoStart")) {
        SetAutoStartEntry(s.autoStart, QCoreApplication::applicationFilePath());
    }
    const bool shortCut = GetCheck(QStringLiteral("checkShortCut"));
    // Compared as on or off: a stored value other than 1 counts as off and is kept until the box
    // is checked.
    if (shortCut != (s.shortCut == 1)) {
        s.shortCut = shortCut ? 1 : 0;
        WriteSettingInt(settings_, window, QStringLiteral("ShortCut"), s.shortCut);
    }
    // Checked: the close button hides to the tray (0); unchecked: it exits (1).
    const int exitStyle = GetCheck(QStringLiteral("checkExit")) ? 0 : 1;
    // Must be compared before the assignment below, or a change would never be noticed and
    // ShowExit never reset.
    if (exitStyle != s.exitStyle) {
        s.showExit = 0;  // the exit window asks again
        WriteSettingInt(settings_, window, QStringLiteral("ShowExit"), 0);
    }
    s.exitStyle = exitStyle;
    WriteSettingInt(settings_, window, QStringLiteral("ExitStyle"), exitStyle);
    result = 1;
}

void CSettingWnd::StoreTestsPage() {
    AppSettings& s = settings_;
    // With no option checked the old value stays, so a count of 25 survives a change of the time
    // alone. If two are checked for a moment, the later entry wins.
    for (const Choice& c : kCounts) {
        if (GetCheck(QLatin1String(c.control))) {
            s.testCount = c.value;
        }
    }
    for (const Choice& c : kTimes) {
        if (GetCheck(QLatin1String(c.control))) {
            s.testTime = c.value;
        }
    }
    WriteSettingInt(settings_, QStringLiteral("write"), QStringLiteral("num"), s.testCount);
    WriteSettingInt(settings_, QStringLiteral("write"), QStringLiteral("time"), s.testTime);
    result = 1;
}

}  // namespace vobi
