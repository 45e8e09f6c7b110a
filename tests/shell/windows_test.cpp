/*
 * Drives the settings window, the main window and the book chooser through their controls, then
 * checks visible state and the profile keys they store. ShellWindows gives each test temporary
 * folders and an AppContext; the derived fixtures add book content and load the selection before a
 * window is created. Clicks go through the test helpers, while keys, timers and hot keys are
 * handed straight to HandleMessage. Where opening a window blocks the caller, a timer armed
 * beforehand finds that window by class name and answers it.
 */
#include "content/book_selection.h"
#include "content/content_db.h"
#include "content/db_text.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/messages.h"
#include "settings/settings.h"
#include "shell/chs_book.h"
#include "shell/main_frame.h"
#include "shell/setting_wnd.h"
#include "shell/shell_rules.h"
#include "shell/study_page.h"
#include "tests/content/content_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/list.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Base fixture for the window tests. folders_ is declared before context_, so the temporary
// folders exist before the context is built and outlive it.
class ShellWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        // Autostart entries go below this variable's folder, so it points into the temporary root
        // and the desktop session of whoever runs the tests is left alone.
        qputenv("XDG_CONFIG_HOME", folders_.root().file("xdg").toUtf8());
        LoadAppSettings(context_.settings);
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    QString Config(const char* section, const char* key) {
        return GetProfileString(context_.settings.configPath, section, key, "<none>");
    }
    test::TempAppFolders folders_;
    AppContext context_;
};

// One row of the settings table: the profile before the window opens, the controls clicked in
// order, and what the profile and the autostart entry must hold afterwards.
struct SettingsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> config;  // [window] or [write] keys
    std::vector<const char*> clicks;
    std::vector<std::tuple<const char*, const char*, const char*>> expected;
    bool autostart;
};

TEST_F(ShellWindows, SettingsWindowStoresEveryChangeAtOnce) {
    // In the first row the box starts checked with hiding stored (ExitStyle 0, ShowExit 1). One
    // click must store 1 and 0, a pair for which DecideCloseAction answers Ask. In the row with
    // num 25, changing the time must keep 25 instead of moving it to one of the offered counts.
    const SettingsCase cases[] = {
        {"unchecking exit while it hides asks again",
         {{"ExitStyle", "0"}, {"ShowExit", "1"}},
         {"checkExit"},
         {{"window", "ExitStyle", "1"}, {"window", "ShowExit", "0"}},
         false},
        {"auto login touches only its key",
         {},
         {"checkAutoLogin"},
         {{"window", "AutoLogin", "1"}, {"window", "AutoStart", "<none>"}},
         false},
        {"auto run writes the autostart entry",
         {},
         {"checkAutoRun"},
         {{"window", "AutoStart", "1"}},
         true},
        {"a count outside the choices is written back",
         {{"num", "25"}},
         {"tabSettingWrite", "checktime30"},
         {{"write", "num", "25"}, {"write", "time", "30"}},
         false},
        {"a count option",
         {},
         {"tabSettingWrite", "checkNum10"},
         {{"write", "num", "10"}, {"write", "time", "20"}},
         false},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(context_.settings.configPath);
        SetAutoStartEntry(false, {});
        for (const auto& [key, value] : c.config) {
            const QString section = QString(key) == "num" ? "write" : "window";
            WriteProfileString(DataPath("config.ini"), section, key, value);
        }
        // Starts from default values, so a setting loaded for the previous row cannot survive
        // where this row's profile has no such key.
        context_.settings = AppSettings{};
        LoadAppSettings(context_.settings);

        CSettingWnd w(context_.settings, context_.registry);
        ASSERT_TRUE(w.Create(nullptr, "设置"));
        w.ShowWindow();
        test::Pump(20);
        // The result is 0 until something changes and 1 after the clicks. The stored values are
        // read while the window is still open, which proves that no confirming step is needed.
        EXPECT_EQ(w.result, 0);
        for (const char* control : c.clicks) {
            test::ClickControl(w, control);
        }
        for (const auto& [section, key, value] : c.expected) {
            EXPECT_EQ(Config(section, key), value) << section << "/" << key;
        }
        EXPECT_EQ(GetAutoStartStatus(), c.autostart);
        EXPECT_EQ(w.result, 1);
        w.Close(w.result);
    }
}

TEST_F(ShellWindows, SettingsWindowShowsTheCurrentValues) {
    WriteProfileString(DataPath("config.ini"), "window", "ExitStyle", "1");
    WriteProfileString(DataPath("config.ini"), "write", "num", "30");
    LoadAppSettings(context_.settings);
    CSettingWnd w(context_.settings, context_.registry);
    // Set before Create so that the window opens on the writing page; the first check below
    // confirms it.
    w.startPage = 1;
    ASSERT_TRUE(w.Create(nullptr, "设置"));
    w.ShowWindow();
    test::Pump(20);
    EXPECT_TRUE(w.GetCheck("tabSettingWrite"));
    EXPECT_TRUE(w.GetCheck("checkNum30"));
    EXPECT_FALSE(w.GetCheck("checkNum20"));
    // No time was stored, so this is the default of 20, while the count of 30 comes from the
    // profile.
    EXPECT_TRUE(w.GetCheck("checktime20"));
    test::ClickControl(w, "tabSettingGen");
    // An ExitStyle of 1 without a stored ShowExit leaves this box clear.
    EXPECT_FALSE(w.GetCheck("checkExit"));
    EXPECT_TRUE(w.GetCheck("checkAutoUpdate"));
    EXPECT_EQ(w.result, 0);  // switching pages stores nothing
    w.Close(0);
}

// Adds book content and a shown main window. frame_ takes the context_ of the base class, which is
// complete before this class's members are built.
class MainFrameTest : public ShellWindows {
protected:
    void SetUp() override {
        ShellWindows::SetUp();
        // The order matters: the content folder has to exist before the selection is loaded from
        // it, and the selection has to be loaded before the window is created and shows it.
        test::BuildContentFolder(folders_.appDir() + "/book");
        context_.selection.LoadBookSelection(false, QString());
        ASSERT_TRUE(frame_.CreateMainWindow());
        frame_.ShowWindow();
        test::Pump(30);
    }
    // Hands the key directly to the frame's message handler, so the tests do not depend on which
    // widget has the keyboard focus.
    void Key(int key) {
        bool handled = false;
        frame_.HandleMessage(msg::kKeyDown, static_cast<std::uintptr_t>(key), 0, handled);
    }
    CMainFrame frame_{context_};
};

TEST_F(MainFrameTest, SwitchesAllSevenPages) {
    EXPECT_EQ(frame_.CurrentPage(), CMainFrame::kHome);
    // Pages 1 and 4 are not clicked here; the loop below reaches them through SelectTab.
    for (int page : {2, 3, 5, 6, 0}) {
        test::ClickControl(frame_, MainTabNames().at(page));
        EXPECT_EQ(frame_.CurrentPage(), page);
    }
    for (int page = 0; page < CMainFrame::kPageCount; ++page) {
        frame_.SelectTab(page);
        EXPECT_EQ(frame_.CurrentPage(), page);
        // The tab layout keeps a selection of its own, which has to agree with the frame's current
        // page.
        auto* tabs = frame_.FindControl<CTabLayoutUI>("tabMain");
        EXPECT_EQ(tabs->GetCurSel(), page);
    }
    // Content lists decide whether the lesson and listening tabs show.
    EXPECT_FALSE(frame_.IsControlVisible("tabRead"));
    EXPECT_FALSE(frame_.IsControlVisible("tabListen"));
}

// The home page's hard-word book and translation; the book's "studyall" result starts the
// hard-word study on the study tab.
TEST_F(MainFrameTest, HomeOpensTheHardWordBookAndTheTranslation) {
    int books = 0;
    int translations = 0;
    int result = 0;
    // Stands in for the hard-word book window. It captures result by reference, so the second
    // click can return 1 without replacing the hook: 0 leaves the home page open, 1 moves to the
    // study tab in hard-word mode.
    frame_.runHardWordBook = [&] {
        ++books;
        return result;
    };
    frame_.openTranslation = [&] { ++translations; };
    test::ClickControl(frame_, "HomeTranslate");
    EXPECT_EQ(translations, 1);
    test::ClickControl(frame_, "HomeMyBook");
    EXPECT_EQ(books, 1);
    EXPECT_EQ(frame_.CurrentPage(), CMainFrame::kHome);
    result = 1;
    test::ClickControl(frame_, "HomeMyBook");
    EXPECT_EQ(books, 2);
    EXPECT_EQ(frame_.CurrentPage(), CMainFrame::kStudy);
    EXPECT_TRUE(frame_.StudyPage().session().hardWordMode);
}

TEST_F(MainFrameTest, EscapeFollowsTheStoredExitChoice) {
    context_.settings.showExit = 1;
    context_.settings.exitStyle = 0;
    Key(Qt::Key_Escape);
    EXPECT_FALSE(frame_.IsWindowVisible());
    EXPECT_FALSE(frame_.IsClosed());
    frame_.ShowAndRaise();
    EXPECT_TRUE(frame_.IsWindowVisible());

    // Changed while the window exists, so Escape has to look at the setting when the key arrives
    // and not keep an earlier copy.
    context_.settings.exitStyle = 1;
    Key(Qt::Key_Escape);
    EXPECT_TRUE(frame_.IsClosed());
}

TEST_F(MainFrameTest, EscapeAsksWithTheExitWindow) {
    context_.settings.showExit = 0;
    bool asked = false;
    // Armed before the key is sent, because the key handler returns after the exit window has been
    // answered. A timer started later would come too late to click anything.
    QTimer::singleShot(100, [&asked] {
        WindowImplBase* exit = WindowImplBase::FindWindowByClass("ExitFrame");
        asked = exit != nullptr;
        if (exit) {
            // The first click picks the choice and the second confirms it. The window is then
            // hidden but not closed, and the choice is stored as ExitStyle 0.
            test::ClickControl(*exit, "MinClose");
            test::ClickControl(*exit, "btnYes");
        }
    });
    Key(Qt::Key_Escape);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(frame_.IsWindowVisible());
    EXPECT_FALSE(frame_.IsClosed());
    EXPECT_EQ(Config("window", "ExitStyle"), "0");
}

TEST_F(MainFrameTest, CtrlWTogglesOnlyWhenSwitchedOn) {
    // Modifier and key travel together in one integer, in the form that
    // QKeyCombination::toCombined() gives.
    const std::intptr_t ctrlW = (Qt::ControlModifier | Qt::Key_W).toCombined();
    bool handled = false;
    // With the shortcut off, the same message leaves the window visible. With it on, one message
    // hides the window and the next shows it again.
    context_.settings.shortCut = 0;
    frame_.HandleMessage(msg::kHotKey, 1, ctrlW, handled);
    EXPECT_TRUE(frame_.IsWindowVisible());
    context_.settings.shortCut = 1;
    frame_.HandleMessage(msg::kHotKey, 1, ctrlW, handled);
    EXPECT_FALSE(frame_.IsWindowVisible());
    frame_.HandleMessage(msg::kHotKey, 1, ctrlW, handled);
    EXPECT_TRUE(frame_.IsWindowVisible());
}

TEST_F(MainFrameTest, PushTimerAsksOnlyAtItsHours) {
    bool handled = false;
    // A fixed clock makes the test independent of the time of day. 11:30 lies in a push hour, so
    // the counter rises to 1; 13:00 does not, so it stays there.
    frame_.clock = [] { return QDateTime(QDate(2026, 12, 13), QTime(11, 30)); };
    frame_.HandleMessage(msg::kTimer, mainmsg::kPushTimer, 0, handled);
    EXPECT_EQ(frame_.pushChecks, 1);
    frame_.clock = [] { return QDateTime(QDate(2026, 12, 13), QTime(13, 0)); };
    frame_.HandleMessage(msg::kTimer, mainmsg::kPushTimer, 0, handled);
    EXPECT_EQ(frame_.pushChecks, 1);
    // The timer must still be running after an hour without a check, or later push hours would be
    // missed.
    EXPECT_TRUE(frame_.HasTimer(mainmsg::kPushTimer));
}

TEST_F(MainFrameTest, MainMenuStaysOnScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Leaves about 300 by 200 pixels between the window's top left corner and the end of the
    // screen, so the menu has to be placed with regard to the screen edge.
    frame_.MoveWindow(screen.right() - 300, screen.bottom() - 200);
    test::Pump(20);
    test::ClickControl(frame_, "btnMenu");
    WindowImplBase* menu = nullptr;
    // The condition also stores the window it finds, so menu is set once the wait succeeds.
    ASSERT_TRUE(
        test::PumpUntil([&] { return (menu = WindowImplBase::FindWindowByClass("MenuWnd")); }));
    EXPECT_TRUE(screen.contains(menu->GetWindowRect())) << menu->GetWindowRect().x();
    menu->Close(0);
}

// Builds one series with two books: 7, named "A", has nine volumes, and 8, named "B", has one.
// User "amy" is logged in.
class BookChooserTest : public ShellWindows {
protected:
    void SetUp() override {
        ShellWindows::SetUp();
        const QString book = folders_.appDir() + "/book/";
        QDir().mkpath(book);
        // The root table names the table of each series, and that table names its books. The book
        // id is also the name of the book's own database, here 7.db and 8.db.
        QStringList catalog = {"CREATE TABLE root(Catalog TEXT, DbName TEXT)",
                               "INSERT INTO root VALUES('Series', 's1')",
                               "CREATE TABLE s1(Book TEXT, BookId TEXT)"};
        for (const auto& [name, id] : {std::pair{"A", "7"}, {"B", "8"}}) {
            catalog << QString("INSERT INTO s1 VALUES('%1','%2')").arg(EscapeDbText(name), id);
        }
        ASSERT_TRUE(test::MakeDatabase(book + "catalog.db", catalog));
        QStringList volumes = {"CREATE TABLE curriculum(SME TEXT, CA INTEGER)"};
        // Nine volumes fill two rows of four tiles and leave one tile for a third. "Extra" stands
        // for a volume that is not named after a school term.
        const QStringList grades = {"一年级上册", "一年级下册", "二年级上册",
                                    "二年级下册", "三年级上册", "三年级下册",
                                    "四年级上册", "四年级下册", "Extra"};
        for (const QString& v : grades) {
            // Volume names are stored in escaped form; the test that chooses a volume turns the
            // saved name back with UnescapeDbText.
            volumes << QString("INSERT INTO curriculum VALUES('%1', 6)").arg(EscapeDbText(v));
        }
        ASSERT_TRUE(test::MakeDatabase(book + "7.db", volumes));
        ASSERT_TRUE(
            test::MakeDatabase(book + "8.db", {"CREATE TABLE curriculum(SME TEXT, CA INTEGER)",
                                               "INSERT INTO curriculum VALUES('x', 1)"}));
        // B is in both lists and A in the hot list alone, so the badge test can tell precedence
        // from plain membership.
        WriteProfileString(book + "book.ini", "new", "num", "1");
        WriteProfileString(book + "book.ini", "new", "1", "B");
        WriteProfileString(book + "book.ini", "hot", "num", "2");
        WriteProfileString(book + "book.ini", "hot", "1", "A");
        WriteProfileString(book + "book.ini", "hot", "2", "B");
        context_.settings.loggedIn = true;
        context_.selection.LoadBookSelection(true, "amy");
    }
};

TEST_F(BookChooserTest, ShowsBadgesAndTilesAndChoosesAVolume) {
    CChsBook w(context_.settings, context_.selection);
    ASSERT_TRUE(w.Create(nullptr, "选择课本"));
    w.ShowWindow();
    test::Pump(30);
    auto* books = w.FindControl<CListUI>("Booklist");
    ASSERT_EQ(books->GetCount(), 2);
    auto badge = [&](int i, const char* name) {
        return books->GetItemAt(i)->AsContainer()->FindSubControlByName(name)->IsVisible();
    };
    EXPECT_TRUE(badge(0, "hot"));
    EXPECT_FALSE(badge(0, "new"));
    EXPECT_TRUE(badge(1, "new"));  // new wins over hot
    EXPECT_FALSE(badge(1, "hot"));

    EXPECT_EQ(w.ShownBookId(), "7");
    EXPECT_EQ(w.TileCount(), 9);
    auto* rows = w.FindControl<CListUI>("BookDylist");
    ASSERT_EQ(rows->GetCount(), 3);  // four, four and one tile
    CContainerUI* last = rows->GetItemAt(2)->AsContainer();
    EXPECT_TRUE(last->FindSubControlByName("Dy1")->IsVisible());
    EXPECT_FALSE(last->FindSubControlByName("Dy2")->IsVisible());
    // Row 1, tile 2 is volume index 1 * 4 + 1 = 5, whose title strip starts at 5 * 20 = 100.
    EXPECT_EQ(rows->GetItemAt(1)->AsContainer()->FindSubControlByName("Name2")->GetBkImage(),
              "file='BookNameAll.png' source='0,100,160,120'");

    // The second row's third tile: 四年级上册.
    CControlUI* study = rows->GetItemAt(1)->AsContainer()->FindSubControlByName("Study3");
    // Scrolls the row into view and lays the window out again before the position is read, since
    // the click goes to coordinates and would miss a tile that has not been placed yet.
    rows->EnsureVisible(1);
    w.GetManager().UpdateLayout();
    test::ClickAt(w, study->GetPos().center());
    ASSERT_TRUE(w.IsClosed());
    EXPECT_EQ(w.result, 1);
    // The choice goes into the user's own file and, as checked further down, the book id also into
    // the count file shared by the application.
    const QString count = UserDataPath("User/amy/count.dll");
    EXPECT_EQ(GetProfileString(count, "book", "choose"), "7");
    EXPECT_EQ(GetProfileString(count, "book", "Curriculum"), "1");
    EXPECT_EQ(GetProfileString(count, "book", "CurriculumNameID"), "0");
    EXPECT_EQ(UnescapeDbText(GetProfileString(count, "book", "CurriculumName")), "四年级上册");
    EXPECT_EQ(GetProfileString(DataPath("count.dll"), "book", "choose"), "7");
    EXPECT_EQ(Config("window", "Plan"), "1");
    EXPECT_EQ(context_.selection.volumeName, "四年级上册");
}

// The volume studied now is marked; a book without a skin picture shows the covers that its
// book folder brings, and nothing where there is none.
TEST_F(BookChooserTest, MarksTheCurrentVolumeAndShowsBookFolderCovers) {
    BookSelection& selection = context_.selection;
    selection.bookId = 7;
    selection.bookName = "A";
    selection.volumeName = "二年级上册";
    selection.unitNumber = 1;
    // Stored and read back first, so the chooser starts from a selection that has been through the
    // profile.
    selection.SaveBookSelection();
    selection.ReloadBookSelection();
    QImage cover(26, 19, QImage::Format_RGB32);
    cover.fill(Qt::yellow);
    // The volume argument counts from 0 and the number in the file name from 1: index 1 gives
    // cover_7_2.png, which belongs to the second tile, "Bg2".
    ASSERT_TRUE(cover.save(folders_.appDir() + "/book/" + BookCoverName(7, 1)));

    CChsBook w(context_.settings, context_.selection);
    ASSERT_TRUE(w.Create(nullptr, "选择课本"));
    w.ShowWindow();
    test::Pump(30);
    CContainerUI* row = w.FindControl<CListUI>("BookDylist")->GetItemAt(0)->AsContainer();
    // 二年级上册 is the third volume, so the third button offers to continue while the first still
    // offers to start.
    EXPECT_EQ(row->FindSubControlByName("Study3")->GetText(), "继续学");
    EXPECT_EQ(row->FindSubControlByName("Study1")->GetText(), "学习");
    EXPECT_TRUE(row->FindSubControlByName("Bg2")->GetBkImage().contains(
        QRegularExpression("cover_7_2\\.png' restype='fullpath'$")))
        << row->FindSubControlByName("Bg2")->GetBkImage().toStdString();
    EXPECT_EQ(row->FindSubControlByName("Bg1")->GetBkImage(), "");
    w.Close(0);
}

TEST_F(BookChooserTest, ClickingTheShownBookKeepsItsTiles) {
    CChsBook w(context_.settings, context_.selection);
    ASSERT_TRUE(w.Create(nullptr, "选择课本"));
    w.ShowWindow();
    test::Pump(30);
    auto* rows = w.FindControl<CListUI>("BookDylist");
    CControlUI* firstRow = rows->GetItemAt(0);
    auto* books = w.FindControl<CListUI>("Booklist");
    test::ClickAt(
        w, books->GetItemAt(0)->AsContainer()->FindSubControlByName("BookName")->GetPos().center());
    // The row object must be the same one: a click on the book already shown does not rebuild the
    // tiles.
    EXPECT_EQ(rows->GetItemAt(0), firstRow);
    test::ClickAt(
        w, books->GetItemAt(1)->AsContainer()->FindSubControlByName("BookName")->GetPos().center());
    EXPECT_EQ(w.ShownBookId(), "8");
    EXPECT_EQ(w.TileCount(), 1);
    w.Close(0);
}

// The voice-pack button of a tile opens the download window above the chooser; a finished
// pack is recorded for the user and the chooser stays open.
TEST_F(BookChooserTest, VoicePackButtonOpensTheDownloadWindow) {
    // The finished pack is recorded below the folder of this user name, which the last check
    // reads.
    context_.settings.userName = "amy";
    CMainFrame frame(context_);
    ASSERT_TRUE(frame.CreateMainWindow());
    frame.ShowWindow();
    test::Pump(30);

    QStringList seen;
    bool clickedDown = false;
    QTimer driver;
    // Runs every 20 ms and acts on whichever window is open. The message is looked for first,
    // since it appears while the download window still exists; an open download window without a
    // message means waiting. The chooser's turn comes when both are gone.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* pack = WindowImplBase::FindWindowByClass("DownMainFrame");
        // The timer finds the same download window many times, so its title is recorded once.
        if (pack && !seen.contains("pack:" + pack->GetControlText("BookName"))) {
            seen << "pack:" + pack->GetControlText("BookName");
        }
        if (auto* dialog = WindowImplBase::FindWindowByClass("VobiWnd")) {
            seen << "message:" + dialog->GetControlText("text");
            dialog->Close(1);
        } else if (pack) {
            return;
        } else if (auto* chooser = dynamic_cast<CChsBook*>(
                       WindowImplBase::FindWindowByClass("ChsBookMainFrame"))) {
            // The first time the chooser is found alone, its button is clicked. The next time
            // proves that it outlived the download, and it is closed.
            if (!clickedDown) {
                clickedDown = true;
                auto* rows = chooser->FindControl<CListUI>("BookDylist");
                rows->EnsureVisible(1);
                chooser->GetManager().UpdateLayout();
                const QPoint at = rows->GetItemAt(1)
                                      ->AsContainer()
                                      ->FindSubControlByName("Down3")
                                      ->GetPos()
                                      .center();
                // Clicked from a fresh event: the download window runs its own modal loop.
                QTimer::singleShot(0, [chooser, at] { test::ClickAt(*chooser, at); });
            } else {
                seen << "chooser still open";
                chooser->Close(0);
            }
        }
    });
    driver.start(20);
    // Queued instead of called directly, so the wait below is already running when the chooser
    // opens.
    QTimer::singleShot(0, [&] { test::ClickControl(frame, "chsbook"); });
    ASSERT_TRUE(test::PumpUntil([&] { return seen.contains("chooser still open"); }, 10000))
        << seen.join(" | ").toStdString();
    driver.stop();
    EXPECT_EQ(seen,
              (QStringList{"pack:四年级上册", "message:" + LoadMessageText("message", "DownOk"),
                           "chooser still open"}));
    // The key joins book id and volume name with a dash.
    EXPECT_EQ(GetProfileString(DataPath("User/amy/down.dll"), "Down", "7-四年级上册"), "1");
    frame.Close(0);
}

}  // namespace
}  // namespace vobi
