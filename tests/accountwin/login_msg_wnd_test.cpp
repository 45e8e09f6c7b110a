// The account message window: its texts by kind and its results.

#include "account/windows/login_msg_wnd.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace vobi {
namespace {

class LoginMessageWindow : public ::testing::Test {
protected:
    // The folders are set before the language file is written into the app folder, so that the
    // texts are looked up there and the expectations below can rely on them.
    void SetUp() override {
        test::UseBuiltSkin();
        InitAppFolders({folders_.appDir(), folders_.dataDir()});
        folders_.root().write(
            QStringLiteral("app/language.ini"),
            ToAnsi(QStringLiteral("[login]\r\nLoginOk=欢迎你，%s！\r\nRegisterOk=注册成功\r\n"
                                  "BdOk=绑定成功\r\nBackPwOk=密码已找回\r\n")));
    }
    test::TempAppFolders folders_;
};

TEST_F(LoginMessageWindow, KindsAndResults) {
    // Kind 0 puts the given text in place of %s. Kinds 1, 3 and 5 ignore it and use a fixed text
    // from the language file, while 2 and 4 return it unchanged.
    EXPECT_EQ(CLoginMsgWnd::TextForKind(0, QStringLiteral("小明")),
              QStringLiteral("欢迎你，小明！"));
    EXPECT_EQ(CLoginMsgWnd::TextForKind(1, QStringLiteral("x")), QStringLiteral("注册成功"));
    EXPECT_EQ(CLoginMsgWnd::TextForKind(2, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(CLoginMsgWnd::TextForKind(3, QStringLiteral("x")), QStringLiteral("绑定成功"));
    EXPECT_EQ(CLoginMsgWnd::TextForKind(4, QStringLiteral("y")), QStringLiteral("y"));
    EXPECT_EQ(CLoginMsgWnd::TextForKind(5, QStringLiteral("x")), QStringLiteral("密码已找回"));
    for (const auto& [button, result] : {std::pair{"btnsure", 1}, std::pair{"btnClose", 0}}) {
        CLoginMsgWnd wnd(0, QStringLiteral("小明"));
        ASSERT_TRUE(wnd.Create(nullptr, QStringLiteral("提示")));
        EXPECT_EQ(wnd.GetControlText(QStringLiteral("text")), QStringLiteral("欢迎你，小明！"));
        // ShowModal does not return until the window is closed, so the click is queued beforehand
        // and carried out by the modal loop. The result then tells the two buttons apart: 1 for
        // btnsure, 0 for btnClose.
        QTimer::singleShot(0,
                           [&wnd, b = QString::fromUtf8(button)]() { test::ClickControl(wnd, b); });
        EXPECT_EQ(wnd.ShowModal(), result);
    }
}

}  // namespace
}  // namespace vobi
