/*
 * Checks that a download batch works through its list, skips what is already on disk, can be
 * stopped and resumed, and ends properly when destroyed. A local HTTP server answers the lesson
 * addresses, counts the requests per path and can delay its answers, while the batch stores files
 * in a temporary folder. WaitFor processes events so that signals queued to the test's thread
 * arrive. The last test needs no server: it checks how voice pack words and sentences map to local
 * and service paths.
 */
#include "media/download_batch.h"
#include "content/user_folder.h"
#include "media/media_paths.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/media/loopback_server.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace vobi {
namespace {

// Events must be processed while waiting, or signals queued to this thread would never be
// delivered. The final done() call decides the result, so a condition met in the last round still
// counts.
template <typename F>
bool WaitFor(F done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

class DownloadBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler runs on a server thread, so the lock guards the counts. It is released
        // before the delay, which keeps a slow answer from blocking other requests. Paths that
        // don't match, such as /missing.swf, have no handler and get an error.
        server_.server().Get(R"(/lesson/(\d+)\.swf)",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 {
                                     std::lock_guard lock(mutex_);
                                     ++requests_[request.path];
                                 }
                                 std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
                                 // 4 bytes of signature and 2996 of filler make the 3000 bytes
                                 // checked later.
                                 response.set_content("FWS\x0a" + std::string(2996, 'w'),
                                                      "application/x-shockwave-flash");
                             });
        server_.Start();
    }

    // Numbers run from 1, so entry i belongs to /lesson/i.swf and Part_i.dat.
    QList<DownloadEntry> Entries(int count) {
        QList<DownloadEntry> entries;
        for (int i = 1; i <= count; ++i) {
            entries.append({server_.url(QStringLiteral("/lesson/%1.swf").arg(i)),
                            {},
                            {},
                            folder_.file(QStringLiteral("read/12/v1/1/Part_%1.dat").arg(i)),
                            QStringLiteral("Part %1").arg(i)});
        }
        return entries;
    }

    test::LoopbackServer server_;
    test::TempFolder folder_;
    std::mutex mutex_;
    std::map<std::string, int> requests_;
    // Set this before the batch starts, since the handler reads it for each request.
    int delayMs_ = 0;
};

TEST_F(DownloadBatchTest, ExistingFilesAndFailuresAreProcessedWithoutCounting) {
    QList<DownloadEntry> entries = Entries(3);
    folder_.write("read/12/v1/1/Part_2.dat", "already here");
    entries.append({server_.url("/missing.swf"), {}, {}, folder_.file("read/m.dat"), "missing"});
    entries.append({{}, {}, {}, folder_.file("read/no-address.dat"), "no address"});
    DownloadBatch batch(entries);
    QList<int> processed;
    bool finished = false;
    // The counter must reach 5 without a gap: the existing file, the failed download and the entry
    // without an address each move it on by one.
    QObject::connect(&batch, &DownloadBatch::Progress, &batch, [&](int done, int, int total) {
        EXPECT_EQ(total, 5);
        processed.append(done);
    });
    QObject::connect(&batch, &DownloadBatch::Finished, &batch, [&] { finished = true; });
    batch.Start();
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_EQ(processed, (QList<int>{1, 2, 3, 4, 5}));
    // Lessons 1 and 3 are the ones fetched; the request count below confirms that lesson 2 was
    // never asked for.
    EXPECT_EQ(batch.downloaded(), 2);
    EXPECT_EQ(folder_.read("read/12/v1/1/Part_2.dat"), "already here");
    EXPECT_EQ(requests_.count("/lesson/2.swf"), 0u);
    EXPECT_EQ(folder_.read("read/12/v1/1/Part_3.dat").size(), 3000);
    EXPECT_FALSE(QFile::exists(folder_.file("read/m.dat")));
}

TEST_F(DownloadBatchTest, StopThenStartResumesAtTheNextEntry) {
    // Slows the answers down, so that the batch is still at work when Stop is called after two
    // entries.
    delayMs_ = 100;
    DownloadBatch batch(Entries(6));
    bool finished = false;
    QObject::connect(&batch, &DownloadBatch::Finished, &batch, [&] { finished = true; });
    batch.Start();
    ASSERT_TRUE(WaitFor([&] { return batch.processed() >= 2; }));
    EXPECT_TRUE(batch.Stop(5000));
    EXPECT_FALSE(batch.IsRunning());
    // Read after Stop has returned and the batch no longer runs, so the number can't change any
    // more.
    const int stoppedAt = batch.processed();
    EXPECT_LT(stoppedAt, 6);
    // Delivers signals that may still be queued; without this, a Finished sent by the stop could
    // go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);

    batch.Start();
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    // Both counters carry on from the first run instead of starting again at 0.
    EXPECT_EQ(batch.processed(), 6);
    EXPECT_EQ(batch.downloaded(), 6);
    for (const auto& [path, count] : requests_) {
        EXPECT_EQ(count, 1) << path;  // nothing fetched twice
    }
}

TEST_F(DownloadBatchTest, EmptyBatchFinishesAtOnce) {
    DownloadBatch batch({});
    bool finished = false;
    QObject::connect(&batch, &DownloadBatch::Finished, &batch, [&] { finished = true; });
    batch.Start();
    // Finished is sent even when there is nothing to do, so a caller waiting for it doesn't hang.
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_EQ(batch.total(), 0);
}

TEST_F(DownloadBatchTest, DestroyingARunningBatchEndsItsWorker) {
    delayMs_ = 300;
    auto batch = std::make_unique<DownloadBatch>(Entries(20));
    batch->Start();
    QElapsedTimer timer;
    timer.start();
    batch.reset();
    // Twenty answers of 300 ms one after another would take 6 seconds, so staying below 3 shows
    // that destruction doesn't wait for the rest of the list.
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(VoicePackTest, EntriesFollowTheCacheLayoutAndCompletionIsRecorded) {
    test::TempAppFolders folders;
    const QList<DownloadEntry> words = VoicePackWordEntries({"ice cream"}, "h:1");
    // One word gives three entries: word sound, sentence sound and picture. The folder is the
    // word's first letter, and a space becomes "_".
    ASSERT_EQ(words.size(), 3);
    const QString root = SoundRoot();
    EXPECT_EQ(words[0].localPath, root + "/sound/An/i/ice_cream.mp3");
    EXPECT_EQ(words[0].path, "/Vobi/Sound/i/ice_cream.mp3");
    EXPECT_EQ(words[1].localPath, root + "/liju/LijuSound/i/ice_cream1.mp3");
    EXPECT_EQ(words[1].path, "/Vobi/LijuSound/i/ice_cream1.mp3");
    EXPECT_EQ(words[2].localPath, root + "/image/i/ice_cream.png");
    EXPECT_EQ(words[2].host, "h:1");
    // Words that would act as a path, ".." or one with a "/", give no entries at all.
    EXPECT_TRUE(VoicePackWordEntries({"..", "a/b"}, "h").isEmpty());

    const QList<DownloadEntry> items =
        VoicePackListeningEntries(12, "Book 1", 3, {"What's this?"}, "h");
    ASSERT_EQ(items.size(), 1);
    // The apostrophe and the question mark both become a backquote in the file name. The service
    // path uses the same name with the backquote escaped as %60.
    EXPECT_EQ(items[0].localPath, root + "/Listen/12/Book_1/Unit3/What`s_this`.mp3");
    EXPECT_EQ(items[0].path, "/Vobi/Listen/12/Book_1/Unit3/What%60s_this%60.mp3");

    ASSERT_TRUE(RecordVoicePackDone("amy", "12", QStringLiteral("三年级上册")));
    // The key joins the two values with a hyphen, and 1 marks the pack as done.
    EXPECT_EQ(GetProfileInt(UserDownFilePath("amy"), "Down", QStringLiteral("12-三年级上册"), 0),
              1);
    // A user name that would lead out of its folder is refused with false.
    EXPECT_FALSE(RecordVoicePackDone("../x", "12", "v"));
}

}  // namespace
}  // namespace vobi
