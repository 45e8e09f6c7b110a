// The home page and the progress upload against a live vobi-server.

#include "shell/home_page.h"
#include "account/account_client.h"
#include "account/progress_sync.h"
#include "account/windows/user_msg_wnd.h"
#include "content/book_selection.h"
#include "content/user_folder.h"
#include "learning/mission_log.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "shell/main_frame.h"
#include "tests/content/content_fixture.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/list.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Runs the main frame with its home page against a live server, or against an address that does
// not answer, and reads the outcome from the page's state, its controls and the cache files. The
// usual path is LogIn, then Open, which builds the frame from the shared context and waits for the
// first load; later clicks and refreshes are waited for in the same way. Tests replace hooks such
// as the file chooser before the click that uses them. The upload tests reuse the same fixture for
// the progress window and the exit path.
class HomePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        // This must come before LoadAppSettings, so that settings kept under the configuration
        // folder come from the temporary one and not from the user's own.
        qputenv("XDG_CONFIG_HOME", folders_.root().file("xdg").toUtf8());
        LoadAppSettings(context_.settings);
        test::BuildContentFolder(folders_.appDir() + "/book");
        ASSERT_TRUE(server_.started());
        const QString url = server_.baseUrl();
        // The factory keeps its own copy of the address. A test that wants to be offline replaces
        // it before Open.
        context_.accountClient = [url] { return CAccountClient(url, url); };
    }
    // The environment belongs to the whole process, so the variable would otherwise reach the
    // tests that run afterwards.
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    // Registers the account on the server, then sets the logged-in state directly without a login
    // window. Call it before Open, as the frame is built from this context.
    void LogIn(const QString& user) {
        ASSERT_EQ(CAccountClient(server_.baseUrl(), server_.baseUrl())
                      .Register(user, QStringLiteral("secret1"), QString(), false),
                  1);
        context_.settings.loggedIn = true;
        context_.settings.userName = user;
        context_.selection.LoadBookSelection(true, user);
    }
    // Returns once the page is no longer busy, or fails after 20 seconds. A failed assertion here
    // leaves only this helper, not the calling test.
    void Open() {
        frame_ = std::make_unique<CMainFrame>(context_);
        ASSERT_TRUE(frame_->CreateMainWindow());
        frame_->ShowWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return !Home().Busy(); }, 20000));
    }
    CHomePage& Home() { return frame_->HomePage(); }
    QJsonObject State() { return Home().State(); }
    int ListCount(const char* name) {
        auto* list = frame_->FindControl<CListUI>(QLatin1String(name));
        // A list that does not exist gives -1, so it cannot be mistaken for an empty one.
        return list ? list->GetCount() : -1;
    }

    // Members are destroyed in reverse order, so the frame goes first, while the context, the
    // server and the folders still exist.
    test::TempAppFolders folders_;
    test::ServerProcess server_;
    AppContext context_;
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(HomePageTest, OnlineFiguresAndSignInOncePerDay) {
    LogIn(QStringLiteral("小明 two"));
    Open();
    QJsonObject s = State();
    EXPECT_TRUE(s["online"].toBool());
    EXPECT_EQ(s["points"].toString(), QStringLiteral("0"));
    EXPECT_EQ(s["redFlowers"].toString(), QStringLiteral("0"));
    EXPECT_EQ(s["stars"].toInt(), 3);  // first week
    EXPECT_TRUE(s["signEnabled"].toBool());
    // Only one user is registered, but the service fills the ranking up to ten items and the list
    // shows them all.
    EXPECT_EQ(ListCount("Userlist"), 10);
    EXPECT_EQ(
        GetProfileString(UserDataPath("Leaderboard.dll"), "Leaderboard", "1", "<none>").isEmpty(),
        false);
    EXPECT_TRUE(QFile::exists(UserFolderPath(QStringLiteral("小明 two")) + "info.dll"));

    test::ClickControl(*frame_, QStringLiteral("HomeSign"));
    ASSERT_TRUE(test::PumpUntil([this] { return !Home().Busy(); }, 20000));
    // The reward notice may be a dialog (0 points) or a push notice: close any dialog.
    test::Pump(50);
    s = State();
    EXPECT_TRUE(s["signedToday"].toBool());
    EXPECT_FALSE(s["signEnabled"].toBool());
    EXPECT_GT(s["points"].toString().toInt(), 0);

    // The second load asks the server again, so the button has to stay off by the server's record
    // and not just by what the click left on the page.
    Home().Refresh();
    ASSERT_TRUE(test::PumpUntil([this] { return !Home().Busy(); }, 20000));
    EXPECT_FALSE(State()["signEnabled"].toBool());
}

TEST_F(HomePageTest, OfflineUsesTheCachesOrQuestionMarks) {
    LogIn(QStringLiteral("offline1"));
    // The swap comes after LogIn, which needs the live server, and before Open. Nothing is
    // expected to listen on this port, so the requests fail.
    context_.accountClient = [] {
        return CAccountClient(QStringLiteral("http://127.0.0.1:9"),
                              QStringLiteral("http://127.0.0.1:9"));
    };
    Open();
    QJsonObject s = State();
    EXPECT_FALSE(s["online"].toBool());
    EXPECT_EQ(s["points"].toString(), QStringLiteral("?"));
    EXPECT_EQ(s["redFlowers"].toString(), QStringLiteral("?"));
    EXPECT_FALSE(s["signEnabled"].toBool());
    EXPECT_EQ(ListCount("Userlist"), 0);  // no cache yet
    EXPECT_TRUE(s["rankNote"].toBool());  // the empty panel says why
    EXPECT_EQ(frame_->GetControlText("RankNote"), QStringLiteral("排行榜暂时看不到，稍后再来吧！"));

    // Fills the ranking cache with name and flowers, from "kid1,99" to "kid10,90".
    for (int i = 1; i <= 10; ++i) {
        WriteProfileString(UserDataPath("Leaderboard.dll"), "Leaderboard", QString::number(i),
                           QStringLiteral("kid%1,%2").arg(i).arg(100 - i));
    }
    // Despite its ending, info.dll is a text profile with sections and keys, like the ranking file
    // above.
    const QString info = UserFolderPath(QStringLiteral("offline1")) + "info.dll";
    WriteProfileString(info, "Info", "Score", "42");
    WriteProfileString(info, "Info", "FlowerScore", "7");
    WriteProfileString(info, "Info", "SignCount", "3");
    // The service is still out of reach, so the figures that follow can only come from the files
    // just written.
    Home().Refresh();
    ASSERT_TRUE(test::PumpUntil([this] { return !Home().Busy(); }, 20000));
    s = State();
    EXPECT_EQ(s["points"].toString(), QStringLiteral("42"));
    EXPECT_EQ(s["redFlowers"].toString(), QStringLiteral("7"));
    // With cached figures the sign-in button is on even without a connection; without them it was
    // off.
    EXPECT_TRUE(s["signEnabled"].toBool());
    EXPECT_EQ(ListCount("Userlist"), 10);
    EXPECT_FALSE(s["rankNote"].toBool());
    EXPECT_EQ(frame_->GetControlText("SignDay"), QStringLiteral("3"));  // as stored
}

TEST_F(HomePageTest, APhotoChosenTwiceGetsANumberedThumbnail) {
    LogIn(QStringLiteral("photo1"));
    Open();
    const auto shown = [this] {
        return frame_->FindControl(QStringLiteral("UserPhoto"))->GetBkImage();
    };
    EXPECT_TRUE(shown().contains("mascot.svg"));  // no photo yet: not an empty frame
    const QString picture = folders_.root().file("cat.jpg");
    // The picture is twice the expected thumbnail size: 280 x 140 becomes 140 x 70 with its
    // proportions kept.
    QImage image(280, 140, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "JPG"));
    // Stands in for the file dialog, which would wait for a user.
    Home().choosePhotoFile = [picture] { return picture; };
    // The same file is chosen twice. The first thumbnail takes the name cat.jpg, so the second has
    // to become cat(1).jpg, and that one is stored and shown.
    test::ClickControl(*frame_, QStringLiteral("ChsPhoto"));
    test::ClickControl(*frame_, QStringLiteral("ChsPhoto"));
    const QString head = UserDataPath("head");
    EXPECT_EQ(QImage(head + "/cat.jpg").size(), QSize(140, 70));
    EXPECT_TRUE(QFile::exists(head + "/cat(1).jpg"));
    EXPECT_EQ(GetProfileString(UserCountFilePath(QStringLiteral("photo1")), "User", "Photo"),
              head + "/cat(1).jpg");
    EXPECT_TRUE(shown().contains(head + "/cat(1).jpg"));
}

TEST_F(HomePageTest, AnsweredQuestionnaireIsRewardedOnceAndGoodsGetTheFlowers) {
    // The notice text comes from this file, with %d replaced by the points. The file is written
    // before Open, so it is in place when the frame starts.
    folders_.root().write(
        "app/language.ini",
        ToAnsi(QStringLiteral("[Misson]\r\nInvest=谢谢你完成问卷，获得%d积分！\r\n")));
    LogIn(QStringLiteral("survey1"));
    Open();
    ASSERT_TRUE(State()["questionnaire"].toBool());
    QStringList asked;
    int answer = 0;
    // The hook reads the answer through a reference, so changing the variable later changes what
    // the second click gets.
    Home().openQuestionnaire = [&](const QString& user) {
        asked << user;
        return answer;
    };
    // Closed without sending: nothing is paid, the button stays.
    test::ClickControl(*frame_, QStringLiteral("BtnHomeQuestion"));
    ASSERT_TRUE(test::PumpUntil([this] { return !Home().Busy(); }, 20000));
    EXPECT_EQ(State()["points"].toString(), QStringLiteral("0"));
    EXPECT_TRUE(State()["questionnaire"].toBool());

    // Sent: the reward is shown in a dialog and the figures come again.
    answer = 1;
    QString shown;
    // The reward dialog needs someone to close it while the click or the wait is still running.
    // The timer does that from the event loop, and so has to start before the click.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (WindowImplBase* w : WindowImplBase::AllWindows()) {
            // Other windows are open too, so the dialog is picked by its skin file, and only while
            // it is visible and not yet closed. Its text is read before closing.
            if (w->GetSkinFile() == "dlg_message.xml" && !w->IsClosed() && w->IsWindowVisible()) {
                shown = w->GetControlText("text");
                w->Close(1);
            }
        }
    });
    poll.start(20);
    test::ClickControl(*frame_, QStringLiteral("BtnHomeQuestion"));
    // Both conditions are needed: the dialog has been seen, and the reload of the figures after it
    // has finished.
    ASSERT_TRUE(test::PumpUntil([&] { return !shown.isEmpty() && !Home().Busy(); }, 20000))
        << QJsonDocument(State()).toJson().toStdString();
    EXPECT_EQ(asked, QStringList({"survey1", "survey1"}));
    EXPECT_EQ(shown, QStringLiteral("谢谢你完成问卷，获得20积分！"));
    const int points = State()["points"].toString().toInt();
    EXPECT_EQ(points, 20);
    // The service has the survey on record: the button goes, a second answer pays nothing.
    EXPECT_FALSE(State()["questionnaire"].toBool());

    QString goodsUser;
    int goodsFlowers = -1;
    // The goods hook receives the user and the flower count, which must equal the figure the page
    // shows.
    Home().openGoods = [&](const QString& user, int flowers) {
        goodsUser = user;
        goodsFlowers = flowers;
    };
    Home().Click(QStringLiteral("HomeGoods"));
    EXPECT_EQ(goodsUser, QStringLiteral("survey1"));
    EXPECT_EQ(goodsFlowers, State()["redFlowers"].toString().toInt());
}

// The visitor's ranking is fetched too. Nobody has registered on this service yet: it sends
// ten items without names, and the panel says so instead of staying blank.
TEST_F(HomePageTest, VisitorSeesTheInvitation) {
    // Loads the selection without a user in place of LogIn, so the page opens in its visitor form.
    context_.selection.LoadBookSelection(false, QString());
    Open();
    EXPECT_TRUE(frame_->IsControlVisible("youke"));
    EXPECT_FALSE(frame_->IsControlVisible("yonghu"));
    // All ten nameless items are kept in the state and in the cache file, although the list shows
    // no row for them.
    EXPECT_EQ(State()["ranks"].toArray().size(), 10);
    EXPECT_EQ(GetProfileSection(UserDataPath("Leaderboard.dll"), "Leaderboard").size(), 10);
    EXPECT_TRUE(State()["rankNote"].toBool());
    EXPECT_EQ(frame_->GetControlText("RankNote"),
              QStringLiteral("还没有小朋友上榜，\n快去学单词得小红花吧！"));
    EXPECT_EQ(ListCount("Userlist"), 0);  // no empty rows under the note
}

// The upload window: both steps, then a failed hard-word step and its retry.
class UploadTest : public HomePageTest {
protected:
    // Describes the progress to upload. A path in db that does not exist makes the hard-word step
    // fail, while the folder for the copy is created here so that it is never the cause.
    ProgressSnapshot Snapshot(const QString& user, const QString& db) {
        ProgressSnapshot s;
        s.userId = user;
        s.bookId = 3;
        s.smeId = QStringLiteral("三年级 上册");
        s.beiUnit = 2;
        s.hardWordDb = db;
        s.copyFolder = folders_.root().file("config");
        QDir().mkpath(s.copyFolder);
        return s;
    }
    // Builds a real SQLite file with one word and closes it before returning, so the upload finds
    // a finished file to copy.
    QString MakeDb() {
        const QString path = folders_.root().file("words.db");
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE w(word TEXT); INSERT INTO w VALUES('apple');", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }
};

TEST_F(UploadTest, BothStepsClearTheFlagAndARetryFollowsAFailure) {
    LogIn(QStringLiteral("sync user"));
    // Sets the flag that a complete upload has to clear.
    context_.selection.WriteCanUpload(true);
    CProgressSync sync(server_.baseUrl());

    // A hard-word book that cannot be copied fails the second step only.
    {
        CUserMsgWnd upload(sync, context_.selection,
                           Snapshot(QStringLiteral("sync user"), folders_.root().file("none.db")));
        ASSERT_TRUE(upload.Create(nullptr, QStringLiteral("upload")));
        upload.ShowWindow();
        // The step stays 0 until something fails, so this waits for the failure itself.
        ASSERT_TRUE(test::PumpUntil([&] { return upload.failureStep() != 0; }, 20000));
        EXPECT_EQ(upload.failureStep(), 4);
        EXPECT_TRUE(upload.IsControlVisible("btnRe"));
        // A half-finished upload keeps the flag, so the progress still counts as not uploaded. The
        // sync time is already there, since the first step went through.
        EXPECT_TRUE(context_.selection.ReadCanUpload());
        EXPECT_FALSE(context_.selection.ReadSyncTime().isEmpty());
        upload.Close(0);
    }
    // The retry is a second window on the same sync object, this time with a database that can be
    // copied.
    CUserMsgWnd upload(sync, context_.selection, Snapshot(QStringLiteral("sync user"), MakeDb()));
    ASSERT_TRUE(upload.Create(nullptr, QStringLiteral("upload")));
    upload.ShowWindow();
    // After success the window closes by itself with result 1. The copy made for the upload must
    // be gone as well.
    ASSERT_TRUE(test::PumpUntil([&] { return upload.IsClosed(); }, 20000));
    EXPECT_EQ(upload.GetResult(), 1);
    EXPECT_FALSE(context_.selection.ReadCanUpload());
    EXPECT_FALSE(QFile::exists(folders_.root().file("config/MyWord.db")));
}

TEST_F(UploadTest, DirectExitUploadsOnlyUnderItsConditions) {
    // The first row meets all three conditions and uploads; each of the others drops exactly one.
    struct Case {
        bool loggedIn, canUpload, userUpdate, uploads;
    } const cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loggedIn << c.canUpload << c.userUpdate);
        context_.settings.loggedIn = c.loggedIn;
        context_.settings.userName = QStringLiteral("exit user");
        // The selection is loaded for this row's user before the flag is written, so the flag goes
        // to the right place.
        context_.selection.LoadBookSelection(c.loggedIn, context_.settings.userName);
        context_.selection.WriteCanUpload(c.canUpload);
        context_.settings.userUpdate = c.userUpdate;
        // With both values at 1, closing leaves the program without asking, so no exit question
        // holds up the test.
        context_.settings.showExit = 1;
        context_.settings.exitStyle = 1;
        CMainFrame frame(context_);
        int uploads = 0;
        // Counts the calls in place of a real upload, and has to be set before RequestClose.
        frame.uploadProgress = [&uploads] { ++uploads; };
        ASSERT_TRUE(frame.CreateMainWindow());
        frame.RequestClose();
        EXPECT_EQ(uploads, c.uploads ? 1 : 0);
    }
}

}  // namespace
}  // namespace vobi
