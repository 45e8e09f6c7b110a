#pragma once

#include "settings/settings.h"
#include "ui/window.h"

namespace vobi {

// Asks whether closing the main window hides it to the tray or ends the program, and whether
// to ask again; the choice goes into the settings and config.ini at once.
class CExitWnd : public WindowImplBase {
public:
    explicit CExitWnd(AppSettings& settings) : settings_(settings) {}

    // Results.
    static constexpr int kCancel = 0;
    static constexpr int kHideToTray = 1;
    static constexpr int kExit = 2;

    QString GetWindowClassName() const override { return QStringLiteral("ExitFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_exit.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

private:
    AppSettings& settings_;
};

}  // namespace vobi
