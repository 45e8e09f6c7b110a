/*
 * Checks the shell's small decision functions by calling them directly, without opening a window.
 * Cases that read a file write it into a temporary folder of their own and pass its path. The
 * autostart case also changes process state, pointing XDG_CONFIG_HOME at its folder and unsetting
 * it at the end.
 */
#include "shell/shell_rules.h"
#include "platform/codepage.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(ShellRules, PushMessagesOnlyAtLunchAndInTheEvening) {
    for (int hour = 0; hour < 24; ++hour) {
        SCOPED_TRACE(hour);
        const bool expected = hour == 11 || hour == 12 || (hour >= 17 && hour <= 20);
        EXPECT_EQ(IsPushMessageHour(hour), expected);
    }
}

TEST(ShellRules, CloseActionFollowsShowExitAndExitStyle) {
    // With a first argument of 0 the second does not matter. With 1, a second argument of 0 hides,
    // while 1 and 7 both exit. A first argument outside that pair, such as 2, asks again.
    EXPECT_EQ(DecideCloseAction(0, 0), CloseAction::Ask);
    EXPECT_EQ(DecideCloseAction(0, 1), CloseAction::Ask);
    EXPECT_EQ(DecideCloseAction(1, 0), CloseAction::Hide);
    EXPECT_EQ(DecideCloseAction(1, 1), CloseAction::Exit);
    EXPECT_EQ(DecideCloseAction(1, 7), CloseAction::Exit);
    EXPECT_EQ(DecideCloseAction(2, 1), CloseAction::Ask);
}

TEST(ShellRules, ContentListsNameBooksAndSwitchedOffVolumes) {
    test::TempFolder dir;
    // [book] switches whole books by id, so 12 is listed and 15 is not. The section named after a
    // book works the other way round: 1 there switches that volume off.
    const QString list = dir.write(
        "List.dll", ToAnsi(QStringLiteral("[book]\r\n12=1\r\n15=0\r\n[12]\r\n三年级下册=1\r\n")));
    EXPECT_TRUE(IsContentListed(list, 12, QStringLiteral("三年级上册")));
    EXPECT_FALSE(IsContentListed(list, 12, QStringLiteral("三年级下册")));
    EXPECT_FALSE(IsContentListed(list, 15, QStringLiteral("三年级上册")));
    EXPECT_FALSE(IsContentListed(dir.file("missing.dll"), 12, QStringLiteral("三年级上册")));
}

TEST(ShellRules, AutoStartEntryIsWrittenAndRemoved) {
    test::TempFolder dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_FALSE(GetAutoStartStatus());
    ASSERT_TRUE(SetAutoStartEntry(true, "/opt/my \"vobi\"/bin/vobi"));
    EXPECT_TRUE(GetAutoStartStatus());
    const QByteArray entry = dir.read("autostart/vobi.desktop");
    EXPECT_TRUE(entry.contains("Exec=\"/opt/my \\\"vobi\\\"/bin/vobi\"\n"));
    EXPECT_TRUE(SetAutoStartEntry(false, {}));
    EXPECT_FALSE(GetAutoStartStatus());
    EXPECT_TRUE(SetAutoStartEntry(false, {}));  // removing twice is fine
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(ShellRules, NoOperatingSystemNameOnLinux) {
    // Starts non-empty, so the check below shows that a failed call clears the output.
    QString name = "x";
    EXPECT_FALSE(GetOsName(&name));
    EXPECT_TRUE(name.isEmpty());
}

TEST(ShellRules, BookBadgesPreferNewOverHot) {
    test::TempFolder dir;
    const QString ini =
        dir.write("book.ini", "[new]\r\nnum=2\r\n1=A\r\n2=B\r\n[hot]\r\nnum=1\r\n1=A\r\n");
    EXPECT_EQ(BookBadge(ini, "A"), 1);
    EXPECT_EQ(BookBadge(ini, "B"), 1);
    const QString hot = dir.write("hot.ini", "[hot]\r\nnum=1\r\n1=C\r\n");
    EXPECT_EQ(BookBadge(hot, "C"), 2);
    EXPECT_EQ(BookBadge(hot, "c"), 0);  // names compare exactly
}

TEST(ShellRules, BookPicturesAndTitleStrips) {
    EXPECT_EQ(BookPicture("日常用语", "交通|职称|称呼"), "bg_other_tow.png");
    EXPECT_EQ(BookPicture("日常用语", "三年级上册"), "");
    EXPECT_EQ(BookPicture("外研新标准", "三年级上册"), "bg_wyxbz.jpg");
    EXPECT_EQ(VolumeTitleStrip("一年级上册"), "file='BookNameAll.png' source='0,0,160,20'");
    // The strips are 20 pixels high: this volume has index 5, so its strip runs from 5 * 20 = 100
    // to 120.
    EXPECT_EQ(VolumeTitleStrip("三年级下册"), "file='BookNameAll.png' source='0,100,160,120'");
    EXPECT_EQ(VolumeTitleStrip("时间|季节|节日"), "file='BookNameOther.png' source='0,60,160,80'");
    EXPECT_EQ(VolumeTitleStrip("Book 1"), "");
}

}  // namespace
}  // namespace vobi
