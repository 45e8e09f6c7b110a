/*
 * Checks the notice that slides into the screen corner and the manager that decides whether to
 * open one. Tests start a notice through CPushManager or build a CPopWnd directly, then follow its
 * position, its registry counter and its closing by time or by button. The number of open notices
 * is shared by all tests in the process, so each test has to end with none left.
 */
#include "shell/pop_wnd.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace vobi {
namespace {

class PopWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        // Removes the counter, which Count() then reads as 0.
        registry_.DeleteKey(RegistryRoot::CurrentUser, kKey);
    }
    void TearDown() override {
        // A failed test can leave its notice open. Each one is closed by its object name, and the
        // events are pumped until the number of open notices has dropped to 0.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("PushSoftWindow")) {
                w->close();
            }
        }
        test::PumpUntil([] { return CPopWnd::OpenCount() == 0; });
    }
    uint32_t Count() const {
        return registry_.ReadDword(RegistryRoot::CurrentUser, kKey, QString()).value_or(0);
    }
    // Meant for a single open notice: Qt promises no order for topLevelWidgets(), and the last
    // match is returned. Null when none is open.
    static CPopWnd* Newest() {
        CPopWnd* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = dynamic_cast<CPopWnd*>(w)) {
                found = p;
            }
        }
        return found;
    }
    static inline const QString kKey = QStringLiteral("Software\\Vobi\\Push");
    test::TempAppFolders folders_;
    RegistryStore registry_;  // registry.ini of the temporary configuration folder
    CPushManager pushes_{registry_};
};

TEST_F(PopWndTest, RewardNoticeSlidesIntoTheCornerCountsAndClosesByItself) {
    EXPECT_FALSE(pushes_.ShowPushMessage(QString()));
    EXPECT_EQ(CPopWnd::OpenCount(), 0);

    ASSERT_TRUE(pushes_.ShowPushMessage("你得到了10朵小红花"));
    CPopWnd* w = Newest();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->message().title, "你得到了10朵小红花");
    EXPECT_TRUE(w->message().caption.isEmpty());
    EXPECT_EQ(w->message().autoClose, 5000);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(test::PumpUntil([&] { return w->isVisible(); }));
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    // Sliding up from below, then resting in the corner.
    const int finalY = area.bottom() + 1 - 240;
    EXPECT_GT(w->y(), finalY);
    ASSERT_TRUE(test::PumpUntil([&] { return w->y() == finalY; }, 2000));
    // The same correction for the right edge, with a gap of 6 pixels kept beside the window.
    EXPECT_EQ(w->x(), area.right() + 1 - 360 - 6);
    EXPECT_EQ(w->size(), QSize(360, 240));
    EXPECT_EQ(Count(), 1u);
    // The close button is one frame of its three-frame picture, top right.
    EXPECT_EQ(w->CloseButtonRect(), QRect(360 - 5 - 24, 5, 24, 24));
    // The limit of 7 seconds leaves room beyond the 5000 ms after which the notice closes.
    EXPECT_TRUE(test::PumpUntil([] { return CPopWnd::OpenCount() == 0; }, 7000));
}

TEST_F(PopWndTest, CloseButtonAndNeverAgainCount) {
    // The largest 32-bit value: one more showing must leave it there and not wrap round to 0.
    registry_.WriteDword(RegistryRoot::CurrentUser, kKey, QString(), 0xFFFFFFFFu);
    PushMessage m;
    m.title = "hello";
    m.windowAnimation = false;
    // The test does not delete this window; after the click the number of open notices has to
    // reach 0 without further help.
    auto* w = new CPopWnd(m, registry_);
    ASSERT_TRUE(w->ShowNotice());
    ASSERT_TRUE(test::PumpUntil([&] { return w->isVisible(); }));
    EXPECT_EQ(Count(), 0xFFFFFFFFu);
    test::Pump(300);
    EXPECT_EQ(CPopWnd::OpenCount(), 1);  // no auto-close
    const QPoint c = w->CloseButtonRect().center();
    // A press and a release at the same point make up the click. The button's centre is (342, 16)
    // in window coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(c), w->mapToGlobal(QPointF(c)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c), w->mapToGlobal(QPointF(c)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    EXPECT_TRUE(test::PumpUntil([] { return CPopWnd::OpenCount() == 0; }));
}

TEST_F(PopWndTest, WhatsNewShowsOnceAfterAnUpdate) {
    const QString config = UserDataPath("config.ini");
    EXPECT_FALSE(pushes_.ShowWhatsNew());
    WriteProfileString(config, "Main", "NewUpdata", "1");
    ASSERT_TRUE(pushes_.ShowWhatsNew());
    // The default of 7 differs from both flag values, so 0 proves that the key was written back
    // and not removed.
    EXPECT_EQ(GetProfileInt(config, "Main", "NewUpdata", 7), 0);
    CPopWnd* w = Newest();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->message().caption, "新增功能");
    EXPECT_EQ(w->message().title, "1.新增Lantor益智游戏.");
    EXPECT_EQ(w->message().autoClose, 0);
    EXPECT_FALSE(pushes_.ShowWhatsNew());
    const QString shots = qEnvironmentVariable("VOBI_STUDY_SHOTS");
    // Saves a picture for viewing when the variable names a folder; an ordinary run skips this.
    if (!shots.isEmpty()) {
        test::PumpUntil([&] { return w->isVisible(); });
        test::Pump(300);
        w->grab().save(shots + "/notice.png");
    }
}

}  // namespace
}  // namespace vobi
