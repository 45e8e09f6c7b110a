#pragma once

#include "platform/registry.h"
#include "settings/settings.h"
#include "ui/window.h"

namespace vobi {

// The settings dialog: every change of a box or option is stored at once in the settings
// record and config.ini; there is no OK or Cancel. Pages: 0 general, 1 tests, 2 about.
class CSettingWnd : public WindowImplBase {
public:
    CSettingWnd(AppSettings& settings, const RegistryStore& registry)
        : settings_(settings), registry_(registry) {}

    QString GetWindowClassName() const override { return QStringLiteral("HardWordMainFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_setting.xml"); }
    void Notify(TNotifyUI& msg) override;

    int startPage = 0;  // 1: open on the tests page
    int result = 0;     // 1 once any setting was stored

private:
    AppSettings& settings_;
    const RegistryStore& registry_;
    void OnWindowInit();
    void OnSelectChanged(const QString& sender);
    void SelectPage(int page);
    void FillPage(int page);
    void StoreGeneralPage();
    void StoreTestsPage();

    int page_ = 0;
    int filledPage_ = -1;
    bool filling_ = false;
};

}  // namespace vobi
