// The exit question: what it preselects and what it stores.

#include "shell/exit_wnd.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Runs the exit question once per table row, with the clicks made from inside its modal loop. Each
// row starts from a given exit style and an absent config file, then compares the dialog result,
// the stored values and the settings in memory. The fixture points the app folders at temporary
// ones before the config path is derived from them.
class ExitWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        InitAppFolders({folders_.appDir(), folders_.dataDir()});
        settings_.configPath = DataPath(QStringLiteral("config.ini"));
    }
    test::TempAppFolders folders_;
    AppSettings settings_;
};

TEST_F(ExitWindow, StoresTheChoice) {
    // Result 1 stands for minimising, 2 for leaving and 0 for a cancelled question, which must
    // store nothing.
    const struct {
        int exitStyleBefore;
        const char* option;  // nullptr: keep the preselected one
        bool remember;
        const char* button;
        int result;
        int showExit;   // -1: not written
        int exitStyle;  // -1: not written
    } cases[] = {
        {0, "MinClose", true, "btnYes", 1, 1, 0},  {0, "ExitClose", false, "btnYes", 2, 0, 1},
        {1, nullptr, false, "btnYes", 2, 0, 1},  // "ExitClose" preselected
        {0, nullptr, true, "btnYes", 1, 1, 0},   // "MinClose" preselected
        {1, "MinClose", true, "btnNo", 0, -1, -1}, {0, "ExitClose", true, "btnClose", 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(c.option ? c.option : "-", c.button).toStdString());
        // Without the file, the default -1 read back below proves that this row wrote no value.
        QFile::remove(settings_.configPath);
        settings_.exitStyle = c.exitStyleBefore;
        settings_.showExit = 0;
        CExitWnd wnd(settings_);
        ASSERT_TRUE(wnd.Create(nullptr, QStringLiteral("退出"), WindowStyle::Dialog));
        EXPECT_EQ(wnd.GetCheck(QStringLiteral("ExitClose")), c.exitStyleBefore != 0);
        EXPECT_EQ(wnd.GetCheck(QStringLiteral("MinClose")), c.exitStyleBefore == 0);
        // ShowModal blocks until the window closes, so the clicks are queued first and run in its
        // event loop.
        QTimer::singleShot(0, [&]() {
            if (c.option) {
                test::ClickControl(wnd, QString::fromUtf8(c.option));
            }
            if (c.remember) {
                test::ClickControl(wnd, QStringLiteral("show"));
            }
            test::ClickControl(wnd, QString::fromUtf8(c.button));
        });
        EXPECT_EQ(wnd.ShowModal(), c.result);
        const QString ini = settings_.configPath;
        EXPECT_EQ(GetProfileInt(ini, QStringLiteral("window"), QStringLiteral("ShowExit"), -1),
                  c.showExit);
        EXPECT_EQ(GetProfileInt(ini, QStringLiteral("window"), QStringLiteral("ExitStyle"), -1),
                  c.exitStyle);
        // After a confirmed choice, memory and file must agree.
        if (c.showExit >= 0) {
            EXPECT_EQ(settings_.showExit, c.showExit);
            EXPECT_EQ(settings_.exitStyle, c.exitStyle);
        }
    }
}

}  // namespace
}  // namespace vobi
