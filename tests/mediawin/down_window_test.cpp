/*
 * Runs the download windows for voice packs and lesson files against a loopback server and real
 * temporary databases. The fixture serves and counts requests, prepares one book with words and
 * listening items, and answers the closing message from a timer. The tests show a window, pump
 * events until its completed flag is set, and then compare the controls, the files on disk, the
 * user's record and the number of requests. Request counts are shared between the server's threads
 * and the test, so access to them goes through a mutex.
 */
#include "media/windows/down_window.h"

#include "content/content_db.h"
#include "content/db_text.h"
#include "content/user_folder.h"
#include "media/downloader.h"
#include "media/media_paths.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/content/content_fixture.h"
#include "tests/media/loopback_server.h"
#include "tests/media/media_bodies.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"

#include <QFile>
#include <QTimer>

#include <map>
#include <mutex>

namespace vobi {
namespace {

const QString kVolume = QStringLiteral("四年级上册");

// A resource server that answers every path below /Vobi/ and /lesson/ with a small body
// (404 for paths containing "missing"), after an optional delay, counting the requests.
class DownWindowTest : public ::testing::Test {
protected:
    // 2000 bytes of the kind the file name asks for (the downloader keeps nothing else).
    static std::string BodyFor(const std::string& path) {
        std::string body;
        if (path.ends_with(".mp3")) {
            // An empty text leaves just the ten-byte tag header, which the padding below then
            // follows.
            body = test::Id3Sound("");
        } else if (path.ends_with(".png")) {
            body = test::PngPicture();
        } else if (path.ends_with(".jpg")) {
            body = test::JpegPicture();
        } else if (path.ends_with(".cab")) {
            body = test::Cabinet();
        } else if (path.ends_with(".swf")) {
            body = "FWS\x0a";
        }
        // Extends the body to 2000 bytes. The longest one so far has 116, so the leading bytes
        // that identify the kind are not cut off.
        body.resize(2000, 'x');
        return body;
    }

    void SetUp() override {
        test::UseBuiltSkin();
        server_.server().Get(R"(/(Vobi|lesson)/.*)", [this](const httplib::Request& request,
                                                            httplib::Response& response) {
            {
                // The lock ends before the delay, so the test can read the counts while a reply is
                // being held back.
                std::lock_guard lock(mutex_);
                ++requests_[request.path];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
            // Reached after the request was counted, so a 404 also shows up in the request counts.
            if (request.path.find("missing") != std::string::npos) {
                response.status = 404;
                return;
            }
            response.set_content(BodyFor(request.path), "application/octet-stream");
        });
        server_.Start();
        SetResourceServer(QStringLiteral("http://") + server_.host());
        // The windows take their texts from this file, so it is written before any of them is
        // created.
        const QString language = AppPath("language.ini");
        WriteProfileString(language, "downmp3", "downing", "正在下载");
        WriteProfileString(language, "downmp3", "stop", "已暂停");
        WriteProfileString(language, "message", "DownOk", "语音包下载好了");

        // Book 30: three words in the volume, one elsewhere; listening items in two units.
        const QString sme = EscapeDbText(kVolume);
        const QString book = BookFolder();  // the temporary installation's book folder
        // The curriculum row gives the volume two units. The fourth word belongs to another volume
        // and must not be fetched, which leaves three.
        ASSERT_TRUE(test::MakeDatabase(
            book + "/30.db",
            {"CREATE TABLE curriculum(SME TEXT, CA INTEGER)",
             QString("INSERT INTO curriculum VALUES('%1',2)").arg(sme),
             "CREATE TABLE word(ID INTEGER, Word TEXT, Format TEXT, SME TEXT, CA INTEGER)",
             QString("INSERT INTO word VALUES(1,'apple','apple','%1',1)").arg(sme),
             QString("INSERT INTO word VALUES(2,'ice cream','ice cream','%1',1)").arg(sme),
             QString("INSERT INTO word VALUES(3,'what`s this','what`s this','%1',2)").arg(sme),
             "INSERT INTO word VALUES(4,'pen','pen','other',1)"}));
        // Unit 1 has two listening items and unit 2 has one.
        ASSERT_TRUE(test::MakeDatabase(
            book + "/30L.db",
            {"CREATE TABLE curriculum(SME TEXT, CA INTEGER)",
             QString("INSERT INTO curriculum VALUES('%1',2)").arg(sme),
             "CREATE TABLE word(ID INTEGER, Word TEXT, Format TEXT, SME TEXT, CA INTEGER)",
             QString("INSERT INTO word VALUES(1,'Hello!','Hello!','%1',1)").arg(sme),
             QString("INSERT INTO word VALUES(2,'I`m Sam.','I`m Sam.','%1',1)").arg(sme),
             QString("INSERT INTO word VALUES(3,'Good night.','Good night.','%1',2)").arg(sme)}));

        // The message dialog that follows a finished voice pack is answered at once.
        QObject::connect(&dialogCloser_, &QTimer::timeout, [this] {
            if (WindowImplBase* dialog = WindowImplBase::FindWindowByClass("VobiWnd")) {
                messages_.append(dialog->GetControlText("text"));
                // What the download window behind the message shows.
                if (WindowImplBase* down = WindowImplBase::FindWindowByClass("DownMainFrame")) {
                    behindMessage_ =
                        QStringList{down->GetControlText("Msg"),
                                    down->IsControlVisible("btnStop") ? "btnStop" : "",
                                    down->IsControlVisible("btnStart") ? "btnStart" : "",
                                    down->GetControlText("btnExit")};
                }
                dialog->Close(1);
            }
        });
        dialogCloser_.start(10);
    }

    // Looks the path up before using the index operator, which would add an entry for a path that
    // was not requested.
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return requests_.count(path) ? requests_[path] : 0;
    }
    int AllRequests() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : requests_) {
            n += count;
        }
        return n;
    }

    // Puts value, maximum and label into one text, such as "3 of 3 [3/3]", so a single comparison
    // covers all three. A bar that is not found gives "missing" and a readable failure.
    static QString ProgressText(WindowImplBase& w, const QString& name) {
        auto* bar = w.FindControl<CProgressUI>(name);
        return bar ? QString("%1 of %2 [%3]")
                         .arg(bar->GetValue())
                         .arg(bar->GetMaxValue())
                         .arg(bar->GetText())
                   : QString("missing");
    }

    test::TempAppFolders folders_;
    test::LoopbackServer server_;
    std::mutex mutex_;
    std::map<std::string, int> requests_;
    std::atomic<int> delayMs_{0};
    QTimer dialogCloser_;
    QStringList messages_;
    QStringList behindMessage_;
};

TEST_F(DownWindowTest, VoicePackFetchesEachWordsFilesAndRecordsTheVolume) {
    // A file that is already there is not fetched again.
    const QString existing = SoundRootPath(AmericanSoundName("apple"));
    QDir().mkpath(QFileInfo(existing).absolutePath());
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These 14 bytes differ from the 2000 the server would send, so an overwritten file would be
    // noticed.
    file.write(QByteArray::fromStdString(test::Id3Sound("mine")));
    file.close();

    CDownMusicPack pack;
    pack.userName = QStringLiteral("kid");
    pack.bookId = "30";
    pack.volumeName = kVolume;
    // The window is created after its fields are filled in, as the volume name is shown right
    // away.
    ASSERT_TRUE(pack.Create(nullptr, "voice pack", WindowStyle::Dialog));
    pack.ShowWindow();
    EXPECT_EQ(pack.GetControlText("BookName"), kVolume);
    EXPECT_TRUE(pack.IsControlVisible("Down_Word"));
    EXPECT_FALSE(pack.IsControlVisible("Down_All"));
    ASSERT_TRUE(test::PumpUntil([&] { return pack.completed; }, 10000));

    EXPECT_EQ(pack.wordCount(), 3);
    EXPECT_EQ(ProgressText(pack, "progress"), "3 of 3 [3/3]");
    // The database has "ice cream" and "what`s this"; asking with an underscore or an apostrophe
    // must give the same file names. A word needs its American sound, its first sentence and its
    // picture.
    for (const QString& name : {AmericanSoundName("ice_cream"), SentenceSoundName("ice_cream", 1),
                                WordImageName("ice_cream"), AmericanSoundName("what's this"),
                                SentenceSoundName("apple", 1), WordImageName("apple")}) {
        EXPECT_EQ(QFileInfo(SoundRootPath(name)).size(), 2000) << name.toStdString();
    }
    EXPECT_EQ(Requests("/Vobi/Sound/i/ice_cream.mp3"), 1);
    EXPECT_EQ(AllRequests(), 8);  // 3 words x 3 files, less the one that existed
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray::fromStdString(test::Id3Sound("mine")));

    // A finished pack is recorded under the book number and volume, here "30-" and the volume's
    // name, in the file of the user.
    EXPECT_EQ(GetProfileString(UserDownFilePath("kid"), "Down", "30-" + kVolume, ""), "1");
    EXPECT_EQ(messages_, QStringList{"语音包下载好了"});
    // Behind the message the window already reads finished: no pause button.
    EXPECT_EQ(behindMessage_, QStringList({"下载完成啦！", "", "", "完成"}));
    EXPECT_FALSE(pack.IsWindowVisible());
}

TEST_F(DownWindowTest, ListeningModeFetchesTheWordsThenEveryUnitsItems) {
    CDownMusicPack pack;
    pack.userName = QStringLiteral("kid");
    pack.bookId = "30";
    pack.volumeName = kVolume;
    // Set before Create, which then shows the layout with two progress bars in place of the one
    // for words alone.
    pack.listeningMode = true;
    // Units are named in Chinese where book.ini gives them a Chinese title.
    WriteProfileString(BookFolder() + "/book.ini", "DyName", "30-" + kVolume + "-1", "Unit 1 Hi");
    WriteProfileString(BookFolder() + "/book.ini", "DyName", "30-" + kVolume + "-2", "问候 Hello");
    ASSERT_TRUE(pack.Create(nullptr, "voice pack", WindowStyle::Dialog));
    pack.ShowWindow();
    EXPECT_TRUE(pack.IsControlVisible("Down_All"));
    EXPECT_FALSE(pack.IsControlVisible("Down_Word"));
    EXPECT_EQ(pack.GetControlText("MsgW"), "正在下载");
    // The title of unit 1 has no Chinese in it, so the unit is named by its number. Unit 2 has a
    // Chinese title, and that is what the line shows at the end.
    EXPECT_EQ(pack.GetControlText("MsgL"), "听力语音包：第1单元");
    ASSERT_TRUE(test::PumpUntil([&] { return pack.completed; }, 10000));

    EXPECT_TRUE(pack.listeningStarted());
    EXPECT_EQ(pack.unitCount(), 2);
    EXPECT_EQ(ProgressText(pack, "progressW"), "3 of 3 [3/3]");
    EXPECT_EQ(pack.GetControlText("MsgL"), "听力语音包：问候 Hello");
    // The listening bar starts over with each unit. It ends at 1 of 1 for the single item of unit
    // 2, while the word bar stays at 3 of 3.
    EXPECT_EQ(ProgressText(pack, "progressL"), "1 of 1 [1/1]");
    for (const auto& [unit, item] : {std::pair{1, "Hello!"}, {1, "I`m Sam."}, {2, "Good night."}}) {
        const QString local = ListeningSoundName(30, kVolume, unit, item);
        ASSERT_FALSE(local.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(SoundRootPath(local))) << local.toStdString();
    }
    // Three files for each of three words, and one sound for each of the three listening items.
    EXPECT_EQ(AllRequests(), 9 + 3);
    EXPECT_EQ(GetProfileString(UserDownFilePath("kid"), "Down", "30-" + kVolume, ""), "1");
}

// The book has no words for this volume. The window must still finish with empty counts, without a
// request to the server.
TEST_F(DownWindowTest, VolumeWithoutWordsFinishesAtOnceAtZeroOfZero) {
    CDownMusicPack pack;
    pack.userName = QStringLiteral("kid");
    pack.bookId = "30";
    pack.volumeName = "五年级上册";
    ASSERT_TRUE(pack.Create(nullptr, "voice pack", WindowStyle::Dialog));
    pack.ShowWindow();
    ASSERT_TRUE(test::PumpUntil([&] { return pack.completed; }, 5000));
    EXPECT_EQ(ProgressText(pack, "progress"), "0 of 0 [0/0]");
    EXPECT_EQ(AllRequests(), 0);
}

// Lesson files: stop between files, start resumes, each file is fetched once; a file that
// cannot be fetched is passed over and not counted.
TEST_F(DownWindowTest, LessonFilesStopAndResumeFromTheButtons) {
    // Slows the replies so that the stop button can be pressed while files are still left.
    delayMs_ = 80;
    CDownFlash flash;
    flash.title = kVolume + "-第1单元";
    for (int i = 1; i <= 6; ++i) {
        const QString name = i == 4 ? "missing" : QString::number(i);
        // The three lists belong together by position: address, target file and shown name of page
        // i are at index i - 1. Page 4 gets an address that the server answers with 404.
        flash.urls << QString("http://%1/lesson/%2.swf").arg(server_.host(), name);
        flash.localPaths << folders_.dataDir() + QString("/read/30/%1.dat").arg(i);
        flash.names << QString("第%1页").arg(i);
    }
    ASSERT_TRUE(flash.Create(nullptr, "lesson", WindowStyle::Dialog));
    flash.ShowWindow();
    EXPECT_EQ(flash.GetControlText("BookName"), kVolume + "-第1单元");
    EXPECT_TRUE(flash.IsControlVisible("btnStop"));
    EXPECT_FALSE(flash.IsControlVisible("btnStart"));
    EXPECT_EQ(flash.GetControlText("Msg"), "正在下载");

    ASSERT_TRUE(test::PumpUntil([&] { return flash.processed() >= 1; }, 5000));
    test::ClickControl(flash, "btnStop");
    EXPECT_FALSE(flash.IsRunning());
    EXPECT_TRUE(flash.IsControlVisible("btnStart"));
    EXPECT_FALSE(flash.IsControlVisible("btnStop"));
    EXPECT_EQ(flash.GetControlText("Msg"), "已暂停");
    // Read after the stop, since files may have been finished between the wait and the click.
    const int stoppedAt = flash.processed();
    // 200 ms is longer than two of the delayed replies, so a worker that went on would be seen to
    // advance.
    test::Pump(200);
    EXPECT_EQ(flash.processed(), stoppedAt);
    EXPECT_FALSE(flash.completed);
    EXPECT_EQ(ProgressText(flash, "progress"), QString("%1 of 6 [%1/6]").arg(stoppedAt));

    test::ClickControl(flash, "btnStart");
    EXPECT_TRUE(flash.IsControlVisible("btnStop"));
    ASSERT_TRUE(test::PumpUntil([&] { return flash.completed; }, 10000));
    // A file that could not be fetched counts as processed, so the window reaches its end at 6,
    // but downloaded stays at 5.
    EXPECT_EQ(flash.processed(), 6);
    EXPECT_EQ(flash.downloaded(), 5);
    EXPECT_FALSE(flash.IsWindowVisible());
    // One request per file shows that resuming does not start again from the beginning and that
    // the failed page is not tried a second time.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Requests(QString("/lesson/%1.swf")
                               .arg(i == 4 ? "missing" : QString::number(i))
                               .toStdString()),
                  1);
    }
    // Index 3 is page 4: a failed fetch leaves no target file behind.
    EXPECT_FALSE(QFile::exists(flash.localPaths[3]));
    // The message about a finished voice pack does not appear for lesson files.
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(DownWindowTest, ClosingWhileRunningEndsTheWorkerAndMarksCompleted) {
    // The long delay makes it likely that a request is still open when the window is closed.
    delayMs_ = 300;
    // Held by pointer so that the test can destroy the window within the measured time.
    auto pack = std::make_unique<CDownMusicPack>();
    pack->bookId = "30";
    pack->volumeName = kVolume;
    ASSERT_TRUE(pack->Create(nullptr, "voice pack", WindowStyle::Dialog));
    pack->ShowWindow();
    ASSERT_TRUE(test::PumpUntil([&] { return AllRequests() >= 1; }, 5000));
    QElapsedTimer timer;
    timer.start();
    test::ClickControl(*pack, "btnExit");
    // The flag is also set when the user closes the window, so on its own it does not mean that
    // everything was fetched.
    EXPECT_TRUE(pack->completed);
    EXPECT_FALSE(pack->IsWindowVisible());
    pack.reset();
    // The time covers the click and the destructor, so waiting for the worker to end must stay
    // below this limit.
    EXPECT_LT(timer.elapsed(), 3000);
    // Closing is not finishing: nothing is recorded and no message is shown.
    EXPECT_EQ(GetProfileString(UserDownFilePath("kid"), "Down", "30-" + kVolume, ""), "");
    EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace
}  // namespace vobi
