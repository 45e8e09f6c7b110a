// The popup menu, the tray icon and hot keys.

#include "ui_test_support.h"

#include "tests/support/temp_folder.h"
#include "ui/ui.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vobi {
namespace {

TEST(MenuTest, KeepsTheMenuOnScreen) {
    const QRect work(0, 0, 1280, 760);
    const struct {
        QRect menu;
        QRect expected;
    } cases[] = {
        {QRect(100, 100, 150, 200), QRect(100, 100, 150, 200)},    // inside: unchanged
        {QRect(1200, 100, 150, 200), QRect(1130, 100, 150, 200)},  // right edge
        {QRect(100, 700, 150, 200), QRect(100, 560, 150, 200)},    // bottom edge
        {QRect(1250, 740, 150, 200), QRect(1130, 560, 150, 200)},  // corner
        {QRect(-20, -30, 150, 200), QRect(0, 0, 150, 200)},        // above and left
        {QRect(500, 100, 1400, 900), QRect(0, 0, 1400, 900)},      // larger than the screen
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeepMenuOnScreen(c.menu, work), c.expected);
    }
}

const char* kMenu = R"(<Window size="160,120">
  <Include source="common.xml"/>
  <List name="menu" bkcolor="#FFFFFF" itemheight="36">
    <ListLabelElement name="menuSetting" text="设置"/>
    <ListLabelElement name="menuMyBook" text="生词本"/>
  </List></Window>)";

const char* kOwner =
    R"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFF"><Button name="btnMenu" height="30"/></VerticalLayout></Window>)";

class OwnerWnd : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return QStringLiteral("VobiMainFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("owner.xml"); }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == u"itemclick") {
            items << msg.pSender->GetName();
            if (onItem) {
                onItem();
            }
        }
        WindowImplBase::Notify(msg);
    }
    std::intptr_t HandleMessage(unsigned m, std::uintptr_t w, std::intptr_t l,
                                bool& handled) override {
        if (m == msg::kHotKey) {
            hotKeys << static_cast<int>(w);
        }
        return WindowImplBase::HandleMessage(m, w, l, handled);
    }
    QStringList items;
    QList<int> hotKeys;
    std::function<void()> onItem;
};

class MenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        folder_.write(QStringLiteral("test_menu.xml"), kMenu);
        folder_.write(QStringLiteral("owner.xml"), kOwner);
        SkinPackage::Instance().SetOverrideFolder(folder_.path());
        ASSERT_TRUE(owner_.Create(nullptr, QStringLiteral("Main"), WindowStyle::Frame));
        owner_.ShowWindow();
    }
    void TearDown() override { SkinPackage::Instance().SetOverrideFolder(QString()); }
    test::TempFolder folder_;
    OwnerWnd owner_;
};

TEST_F(MenuWindowTest, ChoosingAnItemTellsTheOwnerAndCloses) {
    CMenuWnd* menu = CMenuWnd::Show(&owner_, QPoint(200, 200), QStringLiteral("test_menu.xml"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetHostWidget()->pos(), QPoint(205, 165));
    EXPECT_EQ(WindowImplBase::FindWindowByClass(QStringLiteral("MenuWnd")), menu);
    test::ClickControl(*menu, QStringLiteral("menuMyBook"));
    EXPECT_EQ(owner_.items, QStringList{QStringLiteral("menuMyBook")});
    EXPECT_EQ(WindowImplBase::FindWindowByClass(QStringLiteral("MenuWnd")), nullptr);
    test::Pump(20);  // the menu deletes itself
}

TEST_F(MenuWindowTest, AnItemThatRunsAModalWindowOutlivesTheMenuSafely) {
    CMenuWnd* menu = CMenuWnd::Show(&owner_, QPoint(200, 200), QStringLiteral("test_menu.xml"));
    ASSERT_NE(menu, nullptr);
    bool ran = false;
    // The owner opens a modal settings window from the item; the item's notification is
    // still on the stack of the menu window until the settings window has closed.
    owner_.onItem = [&]() {
        OwnerWnd settings;
        ASSERT_TRUE(settings.Create(&owner_, QStringLiteral("Settings")));
        QTimer::singleShot(30, [&]() {
            ran = true;
            settings.Close(0);
        });
        settings.ShowModal();
    };
    test::ClickControl(*menu, QStringLiteral("menuSetting"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(owner_.items, QStringList{QStringLiteral("menuSetting")});
    test::Pump(20);  // the menu deletes itself
}

TEST_F(MenuWindowTest, EscapeClosesTheMenu) {
    CMenuWnd* menu = CMenuWnd::Show(&owner_, QPoint(10, 100), QStringLiteral("test_menu.xml"));
    ASSERT_NE(menu, nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(menu->GetHostWidget(), &esc);
    EXPECT_EQ(WindowImplBase::FindWindowByClass(QStringLiteral("MenuWnd")), nullptr);
    EXPECT_TRUE(owner_.items.isEmpty());
    test::Pump(20);
}

TEST_F(MenuWindowTest, TrayIsOptionalAndHotKeysFallBackWithoutX11) {
    CTrayIcon tray;
    // Headless there is no notification area: the icon is simply absent.
    EXPECT_EQ(tray.Add(&owner_, 1, 1025, QIcon(), QStringLiteral("tip")),
              QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_FALSE(tray.ShowBalloon(QStringLiteral("t"), QStringLiteral("x")) &&
                 !QSystemTrayIcon::isSystemTrayAvailable());
    tray.Remove();
    EXPECT_FALSE(tray.IsShown());

    EXPECT_FALSE(HotKeysAreGlobal());  // offscreen
    EXPECT_TRUE(RegisterHotKey(&owner_, 1, Qt::Key_W, Qt::ControlModifier));
    EXPECT_TRUE(RegisterHotKey(&owner_, 1, Qt::Key_Equal, Qt::ControlModifier));
    const auto shortcuts = owner_.GetHostWidget()->findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 2);
    emit shortcuts[0]->activated();
    EXPECT_TRUE(test::PumpUntil([&] { return owner_.hotKeys == QList<int>{1}; }));
    UnregisterHotKeys(&owner_);
    test::Pump(10);
    EXPECT_TRUE(owner_.GetHostWidget()->findChildren<QShortcut*>().isEmpty());
}

}  // namespace
}  // namespace vobi
