// The lesson, game and exam tabs in the real main window, with the real movie player and web
// view, against a live vobi-server.
#include "shell/lesson_page.h"
#include "account/service_url.h"
#include "embed/embedded_controls.h"
#include "embed/flash_player.h"
#include "embed/web_browser.h"
#include "media/downloader.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shell/app_context.h"
#include "shell/main_frame.h"
#include "tests/learning/learning_fixture.h"
#include "tests/server/exam_book.h"
#include "tests/server/server_process.h"
#include "tests/ui/ui_test_support.h"
#include "tools/media/swf_writer.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/message_dlg.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// A movie of one slide in one colour.
QByteArray ColourMovie(QColor colour) {
    SwfSlideshowWriter movie(200, 150, 12, colour);
    QImage slide(200, 150, QImage::Format_RGB32);
    // One flat colour over the whole slide lets a single pixel from the middle tell which movie is
    // playing.
    slide.fill(colour);
    movie.AddSlide(slide, 12);
    return movie.Finish();
}

// The main window over the study fixture (book 12 "Book 1", volume 三年级上册 with units
// 1 to 3), user "tom" logged in; the lesson catalogue lists three pages for every unit, and
// only unit 1's page files are on disk (page 1 red, page 2 green).
class LessonPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The skin and the embedded controls have to be in place before the window is created from
        // them, and the context is filled before the window reads it.
        test::UseBuiltSkin();
        RegisterEmbeddedControls();
        context_.settings = fixture_.settings;
        context_.dictionary = fixture_.dictionary;
        context_.selection = fixture_.selection;
        const QString catalogue = UserDataPath("read/12.dat");
        QDir().mkpath(UserDataPath("read"));
        WriteProfileString(catalogue, "name", "三年级上册", "v1");
        // Units 2 and 3 are listed like unit 1 but get no files below, which is the state that
        // makes the page offer a download.
        for (int unit = 1; unit <= 3; ++unit) {
            const QString section = QStringLiteral("三年级上册-%1").arg(unit);
            WriteProfileString(catalogue, section, "Num", "3");
            WriteProfileString(catalogue, section, "1", "Lesson_1.dat");
            WriteProfileString(catalogue, section, "2", "Part_2.dat");
            WriteProfileString(catalogue, section, "3", "Part_3.dat");
        }
        WriteFile(UserDataPath("read/12/v1/1/Lesson_1.dat"), ColourMovie(Qt::red));
        WriteFile(UserDataPath("read/12/v1/1/Part_2.dat"), ColourMovie(Qt::green));
        WriteFile(UserDataPath("read/12/v1/1/Part_3.dat"), ColourMovie(Qt::blue));
        // A failed assertion in SetUp keeps the test body from running, so the tests can rely on
        // the window being there.
        ASSERT_TRUE(frame_.CreateMainWindow());
        frame_.ShowWindow();
        frame_.GetHostWidget()->resize(970, 620);
    }
    // Static, so that the callback given to the server process can use it without a fixture
    // object. An assertion that fails in here leaves only this function, and the caller goes on.
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void EnterLessons() {
        frame_.SelectTab(CMainFrame::kRead);
        // Lets pending events run before the current page is checked.
        test::Pump(20);
        ASSERT_EQ(frame_.CurrentPage(), CMainFrame::kRead);
    }
    // The cast is unchecked and relies on the kRead tab being a CLessonPage.
    CLessonPage& Page() { return static_cast<CLessonPage&>(frame_.Page(CMainFrame::kRead)); }
    QStringList ListTexts() const {
        QStringList texts;
        auto* list = frame_.FindControl<CListUI>("Pagelist");
        // A missing list control gives an empty result instead of a crash, so the comparison in
        // the test reports it.
        for (int i = 0; list && i < list->GetCount(); ++i) {
            texts.append(list->GetItemAt(i)->GetText());
        }
        return texts;
    }
    // The colour the movie player shows in the middle of its view, once it is `want`.
    bool PlayerShows(QColor want, int ms = 60000) {
        // The player and its view may not exist yet and the first grabs may be empty. Each of
        // these counts as "not yet" and is tried again until the time is up.
        return test::PumpUntil(
            [&] {
                FlashPlayerControl* player = Page().Player();
                if (!player || !player->View()) {
                    return false;
                }
                const QImage shot = player->View()->grab().toImage();
                if (shot.isNull()) {
                    return false;
                }
                // A difference of up to 39 in each channel is accepted, which allows for small
                // drawing differences and still keeps red, green and blue well apart.
                const QColor c = shot.pixelColor(shot.width() / 2, shot.height() / 2);
                return std::abs(c.red() - want.red()) < 40 &&
                       std::abs(c.green() - want.green()) < 40 &&
                       std::abs(c.blue() - want.blue()) < 40;
            },
            ms);
    }
    // Closes the next message dialog when it shows, keeping its text.
    void AnswerMessage(QString* text) {
        // Has to be called before the click that brings up the dialog: the click returns only
        // after the dialog has closed, and the timer goes on ticking in the meantime. The string
        // behind text must live until then.
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [poll, text] {
            // The cast filters out windows that share the class name but are not message dialogs.
            auto* dlg = dynamic_cast<CMessageDlg*>(WindowImplBase::FindWindowByClass("VobiWnd"));
            if (dlg && !dlg->IsClosed() && dlg->IsWindowVisible()) {
                *text = dlg->GetControlText("text");
                // Stopped before closing, so that one call answers one dialog.
                poll->stop();
                dlg->Close(0);
            }
        });
        poll->start(20);
    }

    test::StudyFixture fixture_;
    AppContext context_;
    // Holds a reference to context_, so it must stay below it: members are built in this order and
    // destroyed in reverse.
    CMainFrame frame_{context_};
    // Declared last, so it is destroyed first and takes any timer still polling with it before the
    // window goes.
    QObject guard_;
};

TEST_F(LessonPage, ListsTheUnitsPagesAndPlaysTheFirst) {
    EnterLessons();
    EXPECT_EQ(ListTexts(), QStringList({"Lesson 1", "Part 2", "Part 3"}));
    EXPECT_EQ(frame_.GetControlText("ReadBookName"), "Book 1-三年级上册-第1单元");
    EXPECT_TRUE(frame_.IsControlVisible("FlashControl"));
    EXPECT_FALSE(frame_.IsControlVisible("FlashTip"));
    const QString copy1 = Page().Files().LastCopy();
    EXPECT_TRUE(copy1.endsWith("/Lesson_1.swf")) << copy1.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copy1));
    ASSERT_NE(Page().Player(), nullptr);
    // The player is given the temporary .swf copy, not the stored .dat page.
    EXPECT_EQ(Page().Player()->Movie(), copy1);
    EXPECT_TRUE(PlayerShows(Qt::red));
    // Counts from 0, so the first page is 0.
    EXPECT_EQ(Page().AutomationState().value("playing").toInt(), 0);

    // Page 2: its copy replaces page 1's.
    frame_.FindControl<CListUI>("Pagelist")->SelectItem(1);
    const QString copy2 = Page().Files().LastCopy();
    EXPECT_TRUE(copy2.endsWith("/Part_2.swf"));
    EXPECT_FALSE(QFileInfo::exists(copy1));
    EXPECT_TRUE(QFileInfo::exists(copy2));
    EXPECT_TRUE(PlayerShows(Qt::green));

    // Again: a fresh copy of the same page.
    test::ClickControl(frame_, "RePlay");
    // The copy's name comes from the page, so the path stays the same and only the file is made
    // anew.
    EXPECT_EQ(Page().Files().LastCopy(), copy2);
    EXPECT_TRUE(QFileInfo::exists(copy2));
}

TEST_F(LessonPage, UnitButtonsAtTheEndsAndAMissingUnitOffersTheDownload) {
    EnterLessons();
    // The unit is the first of three, so there is nothing before it. In the middle unit both
    // buttons work, and in unit 3 the next button is off.
    EXPECT_FALSE(frame_.IsControlEnabled("LastReadD"));
    EXPECT_TRUE(frame_.IsControlEnabled("NextReadD"));
    test::ClickControl(frame_, "NextReadD");
    // Reads the stored number back, which shows that the button saved the new unit and did not
    // just change the title.
    EXPECT_EQ(context_.selection.ReadUnitNumber(), 2);
    EXPECT_EQ(frame_.GetControlText("ReadBookName"), "Book 1-三年级上册-第2单元");
    EXPECT_TRUE(frame_.IsControlEnabled("LastReadD"));
    // Without the unit's files the tip and the download button take the player's place.
    EXPECT_FALSE(frame_.IsControlVisible("FlashControl"));
    EXPECT_TRUE(frame_.IsControlVisible("FlashTip"));
    EXPECT_TRUE(frame_.IsControlVisible("DownTip"));
    test::ClickControl(frame_, "NextReadD");
    EXPECT_EQ(context_.selection.ReadUnitNumber(), 3);
    EXPECT_FALSE(frame_.IsControlEnabled("NextReadD"));
    EXPECT_TRUE(frame_.IsControlEnabled("LastReadD"));
    // The list is filled from the catalogue, so it is complete even though the unit has no files.
    EXPECT_EQ(ListTexts().size(), 3);
}

TEST_F(LessonPage, DownloadsTheUnitFromTheResourceServerAndPlaysIt) {
    test::ServerProcess server({}, [](const QString& content) {
        // The server offers .swf files, and the download saves them under the .dat names of the
        // catalogue. Blue differs from the red first page of unit 1, so the colour check also
        // shows that unit 2's file is the one playing.
        for (const char* name : {"Lesson_1", "Part_2", "Part_3"}) {
            WriteFile(content + "/server/read/12/v1/2/" + name + ".swf", ColourMovie(Qt::blue));
        }
    });
    ASSERT_TRUE(server.started());
    SetResourceServer(server.baseUrl());
    // The unit is chosen and stored before the tab opens, because unit 1 has its files already and
    // would not offer a download.
    context_.selection.unitNumber = 2;
    context_.selection.WriteUnitNumber();
    EnterLessons();
    ASSERT_TRUE(frame_.IsControlVisible("DownTip"));
    test::ClickControl(frame_, "DownDyFlash");  // the download window runs until it is done
    // The last page of the catalogue is there, so the download did not stop after the first file.
    EXPECT_TRUE(QFileInfo::exists(UserDataPath("read/12/v1/2/Part_3.dat")));
    EXPECT_TRUE(frame_.IsControlVisible("FlashControl"));
    EXPECT_FALSE(frame_.IsControlVisible("FlashTip"));
    EXPECT_TRUE(Page().Files().LastCopy().endsWith("/Lesson_1.swf"));
    EXPECT_TRUE(PlayerShows(Qt::blue));
    // The address is set through a free function and is not part of the fixture, so it is cleared
    // for the tests that follow.
    SetResourceServer({});
}

TEST_F(LessonPage, AFailedDownloadSaysSo) {
    test::ServerProcess server;  // serves no lesson files
    ASSERT_TRUE(server.started());
    SetResourceServer(server.baseUrl());
    context_.selection.unitNumber = 2;
    context_.selection.WriteUnitNumber();
    EnterLessons();
    QString message;
    // Armed before the click, which does not return until the message has been answered.
    AnswerMessage(&message);
    test::ClickControl(frame_, "DownDyFlash");
    EXPECT_EQ(message, "很抱歉，暂时无法连接服务器下载课文，请稍后再试。");
    // After the failure the page still offers the download, so the user can try again.
    EXPECT_TRUE(frame_.IsControlVisible("FlashTip"));
    SetResourceServer({});
}

// The exam and game tabs: the same window, made after the service address is known.
class ExamAndGame : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        RegisterEmbeddedControls();
        context_.settings = fixture_.settings;
        context_.dictionary = fixture_.dictionary;
        context_.selection = fixture_.selection;
    }
    // Runs even when an assertion has ended the test early, so the override does not reach the
    // next test.
    void TearDown() override { SetServiceUrlOverride({}); }
    // Tests change the context first and call this afterwards, so that the window starts with
    // their settings.
    void MakeWindow(const QString& service) {
        SetServiceUrlOverride(service);
        frame_ = std::make_unique<CMainFrame>(context_);
        ASSERT_TRUE(frame_->CreateMainWindow());
        frame_->ShowWindow();
        frame_->GetHostWidget()->resize(970, 620);
    }
    WebBrowserControl* Browser() const { return frame_->Browser(); }
    bool WaitAddress(const std::function<bool(const QString&)>& ok, int ms = 20000) {
        // The browser is looked up anew in each round, since it may not exist when the waiting
        // starts.
        return test::PumpUntil([&] { return Browser() && ok(Browser()->LocationUrl()); }, ms);
    }
    // Runs script in the page as if the child did it (a click on an element).
    void RunInPage(const QString& script) {
        bool done = false;
        // The answer arrives through a callback, so events are pumped until it has come. The
        // script's result is ignored, and what it did is checked by the caller.
        Browser()->CallScript("eval", {script}, [&](bool, const QString&) { done = true; });
        test::PumpUntil([&] { return done; }, 5000);
    }
    // Answers the next message dialog with "否" when it shows, keeping its text.
    void AnswerMessageNo() {
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            auto* dlg = dynamic_cast<CMessageDlg*>(WindowImplBase::FindWindowByClass("VobiWnd"));
            if (dlg && !dlg->IsClosed() && dlg->IsWindowVisible()) {
                // The text goes into a member instead of the caller's variable. The dialog comes
                // up some time after the script has run, so the test waits for messages_ to fill.
                messages_.append(dlg->GetControlText("text"));
                poll->stop();
                dlg->Close(0);
            }
        });
        poll->start(20);
    }

    test::StudyFixture fixture_;
    AppContext context_;
    // A pointer, because the window is made only in MakeWindow. It still goes after guard_ and
    // before the context it refers to.
    std::unique_ptr<CMainFrame> frame_;
    QObject guard_;
    QStringList messages_;
};

TEST_F(ExamAndGame, AFailedExamListShowsTheErrorPageAndItsRetryOpensTheList) {
    // A port nobody listens on yet.
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one. Closing the probe then
    // leaves an address that refuses connections, and the real server takes the same port later.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    const QString service = QStringLiteral("http://127.0.0.1:%1").arg(port);
    MakeWindow(service);
    frame_->SelectTab(CMainFrame::kExam);
    ASSERT_NE(Browser(), nullptr);
    ASSERT_TRUE(WaitAddress([](const QString& a) { return a.endsWith("/error.html"); }));
    // The error page is a local file in the user's data folder, so it can be shown without any
    // server.
    EXPECT_TRUE(QFileInfo::exists(UserDataPath("error.html")));

    // The port has to be the same as before, as the window keeps the address it was made with.
    test::ServerProcess server({"--port", QString::number(port)},
                               [](const QString& content) { test::WriteExamBook(content); });
    ASSERT_TRUE(server.started());
    // Clicks the button on the error page itself, so the way from the page's script back to the
    // exam list is tested too.
    RunInPage("document.getElementById('iLantor_Retry').click()");
    ASSERT_TRUE(WaitAddress(
        [&](const QString& a) { return a.startsWith(service + "/testListPage.exam?"); }));
    const QUrlQuery query{QUrl(Browser()->LocationUrl())};
    EXPECT_EQ(query.queryItemValue("username"), "tom");
    EXPECT_EQ(query.queryItemValue("edition", QUrl::FullyDecoded), "Book 1");
}

TEST_F(ExamAndGame, AVisitorPickingAnExamIsAskedToLogInAndStaysOnTheList) {
    test::ServerProcess server({}, [](const QString& content) { test::WriteExamBook(content); });
    ASSERT_TRUE(server.started());
    context_.settings.loggedIn = false;
    MakeWindow(server.baseUrl());
    bool loaded = false;
    frame_->SelectTab(CMainFrame::kExam);
    ASSERT_NE(Browser(), nullptr);
    // Connected only now, because the browser is there once the tab has been opened. The flag
    // stays true after one good load, whatever comes later.
    QObject::connect(Browser(), &WebBrowserControl::loadFinished, &guard_,
                     [&](bool ok) { loaded = loaded || ok; });
    ASSERT_TRUE(test::PumpUntil([&] { return loaded; }, 20000));
    const QString list = Browser()->LocationUrl();
    // Nothing stands between "username=" and the next field: a visitor is sent as an empty name.
    EXPECT_TRUE(list.startsWith(server.baseUrl() + "/testListPage.exam?username=&edition="));

    AnswerMessageNo();
    RunInPage("document.getElementsByName('testListItem')[0].click()");
    EXPECT_TRUE(test::PumpUntil([&] { return !messages_.isEmpty(); }, 10000));
    // A page change that must not happen can only be ruled out by waiting a while, so the address
    // is compared after a pause.
    test::Pump(800);
    EXPECT_EQ(Browser()->LocationUrl(), list);  // the page did not follow the item
}

TEST_F(ExamAndGame, TheGameGetsItsDataFileAndItsMovieDraws) {
    const QString built =
        QDir(qEnvironmentVariable("VOBI_BINARY_DIR")).filePath("bin/game/BallPump.swf");
    // The movie comes from a separate build step, so without it the test is skipped and does not
    // fail.
    if (!QFileInfo::exists(built)) {
        GTEST_SKIP() << "the game movie is not built (haxe missing)";
    }
    QDir().mkpath(UserDataPath("Game"));
    ASSERT_TRUE(QFile::copy(built, UserDataPath("Game/BallPump.swf")));
    // No server is started for this test: the movie and its data file are both local.
    MakeWindow("http://127.0.0.1:1");
    frame_->SelectTab(CMainFrame::kGame);
    test::Pump(20);
    const QString data = UserDataPath("Game/BallGameData.dll");
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = FromAnsi(file.readAll());
    // Closed so that the same object can be opened again further down, once the file has been
    // rewritten.
    file.close();
    EXPECT_TRUE(
        text.startsWith("tom\r\nBook 1\r\n三年级上册\r\n3\r\nNull\r\n--\r\n1\r\n"
                        "apple*苹果\r\nbanana*香蕉\r\n"))
        << text.toStdString();
    // Unit 2 follows with its own number line. The words come from the study fixture and have the
    // same layout as in the visitor's file.
    EXPECT_TRUE(text.contains("\r\n2\r\nice cream*冰淇淋\r\ndon't*不要\r\n"));

    // The movie draws its blue bar at the top of its 640 × 480 stage, kept in the middle of
    // the player.
    FlashPlayerControl* player = frame_->GamePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(test::PumpUntil(
        [&] {
            if (!player->View())
                return false;
            const QImage shot = player->View()->grab().toImage();
            if (shot.isNull())
                return false;
            // The stage is scaled by the smaller ratio and centred, so the point (250, 88) on it
            // has to be moved along. In a 960 × 480 view the scale is 1 and the left margin 160,
            // which gives x = 410 and y = 88.
            const double scale = std::min(shot.width() / 640.0, shot.height() / 480.0);
            const int x = int((shot.width() - 640 * scale) / 2 + 250 * scale);
            const int y = int((shot.height() - 480 * scale) / 2 + 88 * scale);
            const QColor c = shot.pixelColor(x, y);
            // The margin of 20 for each channel allows for small differences from scaling and
            // drawing.
            return std::abs(c.red() - 0x36) < 20 && std::abs(c.green() - 0xA9) < 20 &&
                   std::abs(c.blue() - 0xE1) < 20;
        },
        30000));
    // Saves a picture for a person to look at when the variable names a folder. The extra wait
    // lets the movie run on a little first, and the test's result does not depend on it.
    if (qEnvironmentVariableIsSet("VOBI_TEST_SHOTS")) {
        test::Pump(1500);
        player->View()->grab().save(qEnvironmentVariable("VOBI_TEST_SHOTS") + "/game.png");
    }
    // Leaving the tab removes the file; a visitor's file starts with "游客".
    frame_->SelectTab(CMainFrame::kHome);
    EXPECT_FALSE(QFileInfo::exists(data));
    // The login is changed while the window is open. The file is written anew each time the tab is
    // entered, so the next visit already uses the visitor's name.
    context_.settings.loggedIn = false;
    frame_->SelectTab(CMainFrame::kGame);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(FromAnsi(file.readAll()).startsWith("游客\r\nBook 1\r\n"));
}

}  // namespace
}  // namespace vobi
