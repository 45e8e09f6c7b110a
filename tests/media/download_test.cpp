/*
 * Tests the downloader against a local HTTP server, many of whose routes misbehave on purpose:
 * bodies cut short, stalled, oversized or of the wrong kind. The two fixtures register routes in
 * SetUp and only then start the server. Their tests save into a temporary folder and check the
 * result, the files left there and, in some, the calls gathered by a recording callback. Request
 * headers noted by handlers are read once the transfer has returned. Download limits outlive a
 * test, so the fixture that shortens them also restores them. The other tests call URL building,
 * content checks and cache cleaning without a server.
 */
#include "media/downloader.h"
#include "tests/media/loopback_server.h"
#include "tests/media/media_bodies.h"
#include "tests/support/temp_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace vobi {
namespace {

using namespace std::chrono_literals;

// The letter depends only on the position, so lost or shifted bytes show up in a comparison,
// unless the shift is a multiple of 26. Index 27, for example, holds 'b'.
std::string Letters(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    return body;
}

// A sound body of `size` bytes: an ID3 tag header, then letters.
std::string Body(size_t size) {
    // Ten bytes go to the tag header, so Body(5000) is the header plus 4990 letters. The size must
    // be at least 10, because the unsigned subtraction would wrap below that.
    return test::Id3Sound(Letters(size - 10));
}

// Records what the downloader reports so that a test can check it after the transfer. It can also
// cancel the transfer from within a progress call.
class RecordingCallback : public IDownLoadCallBack {
public:
    int OnDownloadError(int code) override {
        errors.push_back(code);
        return 0;
    }
    int OnDownloadBegin(const QString& path, int64_t total) override {
        beginPath = path;
        beginTotal = total;
        return 0;
    }
    // Returning 1 cancels the transfer and 0 lets it go on. With cancelAfter at 1, the first
    // report of at least one byte cancels; with the default 0, none does.
    int OnDownloadProgress(bool failed, int reserved, int64_t written, int64_t total) override {
        EXPECT_FALSE(failed);
        EXPECT_EQ(reserved, 0);
        progress.push_back(written);
        lastTotal = total;
        return cancelAfter > 0 && written >= cancelAfter ? 1 : 0;
    }
    int OnDownloadEnd() override {
        ++ends;
        return 0;
    }

    std::vector<int> errors;
    QString beginPath;
    // Starts at -1, which no real length can be, so a missing begin call is not mistaken for an
    // empty body.
    int64_t beginTotal = -1;
    std::vector<int64_t> progress;
    int64_t lastTotal = -1;
    int ends = 0;
    // Byte count from which progress calls ask for a cancel; 0 turns this off.
    int64_t cancelAfter = 0;
};

class DownloaderTest : public ::testing::Test {
protected:
    // Shortens the limits so that the stalled and endless routes fail within seconds, then
    // registers the routes. The server starts last, when the route table is complete.
    void SetUp() override {
        DownloadLimits limits;
        limits.connectTimeoutMs = 2000;
        // Together with the next line this asks for about 1000 bytes per second, measured over one
        // second. The /slow.mp3 and /trickle.mp3 routes are paced to fall on either side of it.
        limits.lowSpeedBytes = 1000;
        limits.lowSpeedSeconds = 1;
        // Must stay well below the 50 seconds that /trickle.mp3 would need for its whole body, or
        // that case would not test the time limit.
        limits.smallFileTimeoutMs = 4000;
        limits.textTimeoutMs = 1500;
        SetDownloadLimits(limits);

        auto& s = server_.server();
        s.Get("/ok.mp3", [](const httplib::Request& request, httplib::Response& response) {
            // Keeps the headers for the test to inspect; each request to this route or to /text
            // overwrites the previous ones.
            HeadersSeen() = request.headers;
            response.set_content(Body(5000), "audio/mpeg");
        });
        s.Get("/missing.mp3", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        s.Get("/empty.mp3", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "audio/mpeg");
        });
        // Announces 10000 bytes, sends 3000 and hangs up.
        s.Get("/short.mp3", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(10000, "audio/mpeg",
                                          [](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The second call comes with offset 3000. Returning
                                              // false makes the server drop the connection with
                                              // 7000 announced bytes unsent.
                                              if (offset > 0) {
                                                  return false;
                                              }
                                              const std::string part = Body(3000);
                                              sink.write(part.data(), part.size());
                                              return true;
                                          });
        });
        // 200 blocks of 1000 bytes, each flushed on its own.
        s.Get("/blocks.mp3", [](const httplib::Request&, httplib::Response& response) {
            static const std::string body = Body(200000);  // built once, not per block
            response.set_content_provider(200000, "audio/mpeg",
                                          [](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The offset is the count of bytes already sent, so
                                              // each call cuts out the next block: offset 3000
                                              // gives bytes 3000 to 3999.
                                              const std::string block = body.substr(offset, 1000);
                                              sink.write(block.data(), block.size());
                                              // The short pause spreads the blocks out in time, so
                                              // the client is likely to see many small reads
                                              // rather than a few large ones.
                                              std::this_thread::sleep_for(100us);
                                              return true;
                                          });
        });
        // 10 bytes every 200 ms: far below the low-speed limit.
        s.Get("/slow.mp3", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(100000, "audio/mpeg",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              // At this pace the body would take 2000 seconds.
                                              // Without the stopping check, a handler could keep
                                              // the server from shutting down long after the test
                                              // is over.
                                              if (server_.stopping() || offset >= 100000) {
                                                  return false;
                                              }
                                              std::this_thread::sleep_for(200ms);
                                              // Passes on the result of the write, so the handler
                                              // also ends once the client has gone.
                                              return sink.write(Letters(10).data(), 10);
                                          });
        });
        // 2000 bytes every 100 ms: above the low-speed limit, but never done.
        s.Get("/trickle.mp3", [this](const httplib::Request&, httplib::Response& response) {
            // Sends roughly 20000 bytes per second, so the million bytes would take 50 seconds and
            // only a limit on the whole transfer ends it in good time.
            response.set_content_provider(
                1000000, "audio/mpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    if (server_.stopping()) {
                        return false;
                    }
                    std::this_thread::sleep_for(100ms);
                    // The first block is a 10-byte tag header plus 1990 letters, 2000 bytes like
                    // the others. It makes the body start as a sound, so the content check has no
                    // reason to reject it.
                    const std::string block =
                        offset == 0 ? test::Id3Sound(Letters(1990)) : Letters(2000);
                    return sink.write(block.data(), block.size());
                });
        });
        s.Get("/chunked.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/html",
                                                  [](size_t offset, httplib::DataSink& sink) {
                                                      // Offsets 0, 1000 and 2000 each send a chunk; at
                                                      // 3000 the call to done() writes the closing chunk,
                                                      // which marks the body as complete.
                                                      if (offset >= 3000) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      sink.write(Letters(1000).data(), 1000);
                                                      return true;
                                                  });
        });
        s.Get("/text", [](const httplib::Request& request, httplib::Response& response) {
            HeadersSeen() = request.headers;
            response.set_content("version=3", "text/html");
        });
        server_.Start();
    }

    // The limits are not tied to a downloader object, so without this the short values would carry
    // over into later tests, such as those that rely on the default size limits.
    void TearDown() override { SetDownloadLimits(DownloadLimits{}); }

    // A function-local static lets handlers that capture nothing reach the headers. It is shared
    // by all tests of the fixture and not cleared between them, so a test must make its own
    // request before reading it.
    static httplib::Headers& HeadersSeen() {
        static httplib::Headers headers;
        return headers;
    }

    test::LoopbackServer server_;
    test::TempFolder folder_;
};

TEST_F(DownloaderTest, CompleteBodyIsStoredAndReported) {
    RecordingCallback callback;
    HttpFileDownloader downloader(&callback);
    const QString target = folder_.file("ok.mp3");
    // ASSERT rather than EXPECT, because the checks below make no sense without a stored file.
    ASSERT_EQ(downloader.Download(server_.host(), "/ok.mp3", target), 0);
    EXPECT_EQ(folder_.read("ok.mp3"), QByteArray::fromStdString(Body(5000)));
    EXPECT_EQ(callback.beginPath, "/ok.mp3");
    EXPECT_EQ(callback.beginTotal, 5000);
    ASSERT_FALSE(callback.progress.empty());
    // Only the last report is fixed; how many come before it depends on how the body arrives.
    EXPECT_EQ(callback.progress.back(), 5000);
    EXPECT_EQ(callback.ends, 1);
    EXPECT_TRUE(callback.errors.empty());
    // Only the target is left behind, no temporary file.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"ok.mp3"});

    const auto& headers = HeadersSeen();
    // Gives an empty string for a header that was not sent, so the comparison fails cleanly
    // instead of reading through the end iterator.
    auto header = [&](const char* name) {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    };
    EXPECT_EQ(header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)");
    EXPECT_EQ(header("Accept"), "*/*");
    EXPECT_EQ(header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(header("Connection"), "Keep-Alive");
    // The Host header must carry the port too, since the server does not listen on the default
    // one.
    EXPECT_EQ(header("Host"), server_.host().toStdString());
}

// A download killed before its rename leaves its temporary file; the first download into
// that folder in a later run removes it (not a fresh one: it may be a live transfer's).
TEST_F(DownloaderTest, FirstDownloadIntoAFolderRemovesWhatKilledOnesLeft) {
    const QString stale = folder_.write("old.mp3.Ab12Cd.upd", "partial");
    const QString below = folder_.write("sub/x.mp3.Qq11Qq.upd", "partial");
    const QString fresh = folder_.write("ok.mp3.Zz99Yy.upd", "partial");
    // Dates two of the files back by an hour so that they count as abandoned. The third keeps its
    // current time and stands for a transfer still running.
    for (const QString& file : {stale, below}) {
        QFile f(file);
        // Changing a file's time through QFile needs the file to be open. ReadWrite leaves its
        // content in place.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
    }
    HttpFileDownloader downloader;
    ASSERT_EQ(downloader.Download(server_.host(), "/ok.mp3", folder_.file("ok.mp3")), 0);
    // The old file is gone and the fresh one stays, although its name belongs to the very target
    // just downloaded.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files),
              (QStringList{"ok.mp3", "ok.mp3.Zz99Yy.upd"}));
    // This file is just as old but lies in a subfolder, so the cleaning done by a download covers
    // the target's own folder only.
    EXPECT_TRUE(QFile::exists(below));
}

// Runs each kind of failure twice, once with no file at the target and once with an older one
// there. Both times the folder must end up as it was.
TEST_F(DownloaderTest, FailuresLeaveTheTargetAsItWas) {
    struct Case {
        const char* path;
        const char* why;
    };
    const Case cases[] = {
        {"/missing.mp3", "status 404"},
        {"/empty.mp3", "length 0"},
        {"/short.mp3", "body shorter than its length"},
        {"/slow.mp3", "stalled body, low-speed abort"},
        {"/trickle.mp3", "trickling body, whole-transfer limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RecordingCallback callback;
        HttpFileDownloader downloader(&callback);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_NE(downloader.Download(server_.host(), c.path, folder_.file("new.mp3")), 0);
        // A generous bound that still catches a missing limit: left alone, the two slowest routes
        // would run for 50 and 2000 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_FALSE(QFile::exists(folder_.file("new.mp3")));
        // Every cause, the 404 included, is reported once and with the same code 500. This has to
        // be checked before the second download, which reports to the same callback.
        EXPECT_EQ(callback.errors, std::vector<int>{500});
        EXPECT_EQ(callback.ends, 0);

        // An older complete file is not replaced by the failed transfer.
        folder_.write("old.mp3", "complete old file");
        EXPECT_NE(downloader.Download(server_.host(), c.path, folder_.file("old.mp3")), 0);
        EXPECT_EQ(folder_.read("old.mp3"), "complete old file");
        // Shows that neither a partial new.mp3 nor a temporary file remains from the two attempts.
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"old.mp3"});
    }
}

TEST_F(DownloaderTest, ManyBlocksAreReportedInOrder) {
    RecordingCallback callback;
    HttpFileDownloader downloader(&callback);
    ASSERT_EQ(downloader.Download(server_.host(), "/blocks.mp3", folder_.file("b.mp3")), 0);
    EXPECT_EQ(folder_.read("b.mp3").size(), 200000);
    // Several blocks may arrive in one read, so the test asks for more than 5 reports rather than
    // exactly 200.
    ASSERT_GT(callback.progress.size(), 5u);
    // Equal neighbours would pass as well; what is ruled out is a count that goes backwards.
    EXPECT_TRUE(std::is_sorted(callback.progress.begin(), callback.progress.end()));
    EXPECT_EQ(callback.progress.back(), 200000);
    EXPECT_EQ(callback.lastTotal, 200000);
}

TEST_F(DownloaderTest, CallbackCancelStopsAndFails) {
    RecordingCallback callback;
    // The first report of any written byte already asks for the cancel.
    callback.cancelAfter = 1;
    HttpFileDownloader downloader(&callback);
    EXPECT_NE(downloader.Download(server_.host(), "/blocks.mp3", folder_.file("b.mp3")), 0);
    // Exactly one report means that the request was obeyed at once, with no further progress call,
    // although nearly all of the 200000 bytes were still to come.
    EXPECT_EQ(callback.progress.size(), 1u);
    EXPECT_EQ(callback.errors, std::vector<int>{500});
    EXPECT_FALSE(QFile::exists(folder_.file("b.mp3")));
}

TEST_F(DownloaderTest, CancelFlagEndsAStalledTransfer) {
    // Starts from the default limits, so this replaces all the short ones from SetUp and not just
    // the low-speed time.
    DownloadLimits limits;
    limits.lowSpeedSeconds = 60;  // only the flag can end it
    SetDownloadLimits(limits);
    // Declared before the downloader, which is given its address, so that it is destroyed after
    // it.
    std::atomic<bool> cancel{false};
    HttpFileDownloader downloader;
    downloader.SetCancelFlag(&cancel);
    std::thread trigger([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    // EXPECT and not ASSERT: an early return here would destroy a thread that has not been joined,
    // which ends the whole process.
    EXPECT_NE(downloader.Download(server_.host(), "/slow.mp3", folder_.file("s.mp3")), 0);
    // The flag is set after 0.3 seconds. Finishing within 5 shows that it is noticed during the
    // stall and not only at the 60-second limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    trigger.join();
}

TEST_F(DownloaderTest, BodyWithoutLengthOnlyWhenVerifiable) {
    // Chunked: the last chunk proves the body complete.
    HttpFileDownloader downloader;
    ASSERT_EQ(downloader.Download(server_.host(), "/chunked.txt", folder_.file("c.txt")), 0);
    EXPECT_EQ(folder_.read("c.txt").size(), 3000);

    // Ended by closing the connection: a cut could not be told from the end.
    test::RawReplyServer raw("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n\r\nbody bytes");
    EXPECT_NE(downloader.Download(raw.host(), "/x.mp3", folder_.file("x.mp3")), 0);
    EXPECT_FALSE(QFile::exists(folder_.file("x.mp3")));
}

TEST_F(DownloaderTest, StatusMustBe200) {
    // The body is exactly the 4 bytes announced, so the length gives no reason to refuse the
    // reply.
    test::RawReplyServer raw("HTTP/1.1 206 Partial Content\r\nContent-Length: 4\r\n\r\nbody");
    HttpFileDownloader downloader;
    EXPECT_NE(downloader.Download(raw.host(), "/x.mp3", folder_.file("x.mp3")), 0);
    EXPECT_FALSE(QFile::exists(folder_.file("x.mp3")));
}

TEST_F(DownloaderTest, DownloadUrlReplacesTheTargetOnlyWhenComplete) {
    HttpFileDownloader downloader;
    folder_.write("setup.exe", "previous version");
    // DownloadUrl answers with S_OK or E_FAIL, where Download answers with 0 or another number.
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/short.mp3"), folder_.file("setup.exe")), E_FAIL);
    EXPECT_EQ(folder_.read("setup.exe"), "previous version");
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/missing.mp3"), folder_.file("setup.exe")),
              E_FAIL);
    EXPECT_EQ(folder_.read("setup.exe"), "previous version");
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"setup.exe"});

    // A sound body is accepted under this name, since .exe is not among the kinds whose content is
    // checked.
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/ok.mp3"), folder_.file("setup.exe")), S_OK);
    EXPECT_EQ(folder_.read("setup.exe").size(), 5000);

    // CREATE_NEW keeps an existing target.
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/ok.mp3"), folder_.file("setup.exe"), CREATE_NEW),
              E_FAIL);
    // With no file of that name yet, the same flag lets the download through.
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/ok.mp3"), folder_.file("fresh.exe"), CREATE_NEW),
              S_OK);
}

TEST_F(DownloaderTest, UnparsableUrlFailsWithoutNetwork) {
    RecordingCallback callback;
    HttpFileDownloader downloader(&callback);
    // Covers an empty text, one without a scheme, one without a host, and two schemes other than
    // HTTP.
    for (const char* url :
         {"", "not a url", "http://", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(downloader.DownloadUrl(url, folder_.file("x")), E_FAIL);
        // A null QString compares equal to an empty one, so this accepts either as the sign of
        // failure.
        EXPECT_EQ(FetchText(url), QString());
    }
    // One callback serves every URL in the loop, so this single check covers them all.
    EXPECT_TRUE(callback.progress.empty());
    EXPECT_FALSE(QFile::exists(folder_.file("x")));
}

TEST_F(DownloaderTest, FetchTextReturnsWholeBodiesOnly) {
    EXPECT_EQ(FetchText(server_.url("/text")), "version=3");
    auto it = HeadersSeen().find("Accept");
    ASSERT_NE(it, HeadersSeen().end());
    EXPECT_EQ(it->second, "text/html");
    EXPECT_EQ(FetchText(server_.url("/chunked.txt")).size(), 3000);
    // A cut body gives nothing at all, not the 3000 bytes that did arrive.
    EXPECT_EQ(FetchText(server_.url("/short.mp3")), QString());
    EXPECT_EQ(FetchText(server_.url("/missing.mp3")), QString());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchText(server_.url("/trickle.mp3")), QString());
    // The text limit is 1500 ms. The bound equals the 4000 ms limit for small files, so a fetch
    // held to that one instead would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST(RequestUrlTest, EscapesWhatARequestLineCannotCarry) {
    // The space becomes %20, while slashes stay as separators.
    EXPECT_EQ(RequestUrl("h:81", "/Vobi/Sound/i/ice cream.mp3"),
              "http://h:81/Vobi/Sound/i/ice%20cream.mp3");
    // An escape already in the path is kept: %60 must not turn into %2560.
    EXPECT_EQ(RequestUrl("h", "/Vobi/Listen/12/a/Unit3/50%60%60.mp3"),
              "http://h/Vobi/Listen/12/a/Unit3/50%60%60.mp3");
    // The path is taken as a plain name, so '?' and '#' are escaped too; left as they are, they
    // would start a query or a fragment.
    EXPECT_EQ(RequestUrl("h", "/a?b#c`d"), "http://h/a%3Fb%23c%60d");
}

TEST(ResourceServerTest, TakesAHostOrABaseUrl) {
    // The scheme and the closing slash are dropped, leaving the host and port that RequestUrl
    // takes as its first argument.
    SetResourceServer("http://127.0.0.1:28081/");
    EXPECT_EQ(ResourceServer(), "127.0.0.1:28081");
    SetResourceServer("media.example:80");
    EXPECT_EQ(ResourceServer(), "media.example:80");
    // An empty value takes back the address set above, so later tests do not inherit it.
    SetResourceServer({});
    // The built-in address is expected only when neither variable is set, so the test also passes
    // on a machine configured for another server.
    if (qEnvironmentVariableIsEmpty("VOBI_RESOURCE_SERVER") &&
        qEnvironmentVariableIsEmpty("VOBI_SERVICE_URL")) {
        EXPECT_EQ(ResourceServer(), "127.0.0.1:28080");
    }
}

// A service that answers 200 with what was not asked for.
class FaultyServiceTest : public ::testing::Test {
protected:
    // 52428800 bytes, which is exactly 800 of the 64 KiB blocks that Stream sends, so the last
    // block ends on the declared length.
    static constexpr size_t kHuge = 50 * 1024 * 1024;

    void SetUp() override {
        auto& s = server_.server();
        s.Get("/garbage", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(test::RandomBytes(3000), "application/octet-stream");
        });
        // Declares its 50 MB.
        s.Get("/huge", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(kHuge, "audio/mpeg",
                                   [this](size_t offset, size_t, httplib::DataSink& sink) {
                                       return Stream(offset, sink);
                                   });
        });
        // The same without a length.
        s.Get("/huge-chunked", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("audio/mpeg",
                                           [this](size_t offset, httplib::DataSink& sink) {
                                               // Without a declared length the provider has to end
                                               // the body itself, or it would go on for as long as
                                               // the client reads.
                                               if (offset >= kHuge) {
                                                   sink.done();
                                                   return true;
                                               }
                                               return Stream(offset, sink);
                                           });
        });
        // Whole bodies of each kind, all sent as application/octet-stream, so the content type
        // gives no hint of what they are.
        const std::pair<const char*, std::string> good[] = {
            {"/frames.mp3", test::Mp3Frames(10)}, {"/tagged.mp3", test::Id3Sound()},
            {"/p.png", test::PngPicture()},       {"/p.jpg", test::JpegPicture()},
            {"/c.cab", test::Cabinet()},
        };
        for (const auto& [path, body] : good) {
            // Each handler keeps its own copy of the body, because the array is gone by the time a
            // request arrives.
            s.Get(path, [body](const httplib::Request&, httplib::Response& r) {
                r.set_content(body, "application/octet-stream");
            });
        }
        server_.Start();
    }

    // Sends the next block of an oversized body and returns false once the server is stopping or
    // the client has left, so that 50 MB need not be sent in full.
    bool Stream(size_t offset, httplib::DataSink& sink) {
        if (server_.stopping()) {
            return false;
        }
        std::string block(64 * 1024, 'z');
        if (offset == 0) {
            // Replaces the first 10 bytes with a tag header and keeps the block at 65536 bytes.
            // The body then starts as a sound, which leaves its size as the reason to refuse it.
            block = test::Id3Sound(block.substr(10));
        }
        return sink.write(block.data(), block.size());
    }

    // Files left in the folder, temporary ones included.
    QStringList Files() const { return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden); }

    test::LoopbackServer server_;
    test::TempFolder folder_;
};

TEST_F(FaultyServiceTest, GarbageIsNeverStored) {
    const QByteArray old = QByteArray::fromStdString(test::Id3Sound("old"));
    for (const char* name : {"w.mp3", "w.png", "w.jpg", "w.cab"}) {
        SCOPED_TRACE(name);
        RecordingCallback callback;
        HttpFileDownloader downloader(&callback);
        EXPECT_NE(downloader.Download(server_.host(), "/garbage", folder_.file(name)), 0);
        EXPECT_EQ(callback.errors, std::vector<int>{500});
        EXPECT_EQ(callback.ends, 0);
        // The second way to download must apply the same check, and the folder is then looked at
        // once for both attempts.
        EXPECT_EQ(downloader.DownloadUrl(server_.url("/garbage"), folder_.file(name)), E_FAIL);
        EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
    }
    // A good file already there stays as it was.
    folder_.write("w.mp3", old);
    HttpFileDownloader downloader;
    EXPECT_NE(downloader.Download(server_.host(), "/garbage", folder_.file("w.mp3")), 0);
    EXPECT_EQ(folder_.read("w.mp3"), old);
    // A name of no checked kind takes any body.
    EXPECT_EQ(downloader.Download(server_.host(), "/garbage", folder_.file("w.dat")), 0);
}

// The extension of the target decides which content is accepted: the same JPEG passes as .jpg and
// .jpeg, while a PNG saved as .mp3 is refused.
TEST_F(FaultyServiceTest, EachKindTakesItsOwnBodies) {
    struct Case {
        const char* path;
        const char* target;
        bool stored;
    };
    const Case cases[] = {
        {"/frames.mp3", "a.mp3", true},  {"/tagged.mp3", "b.mp3", true},
        {"/p.png", "c.png", true},       {"/p.jpg", "d.jpg", true},
        {"/p.jpg", "e.jpeg", true},      {"/c.cab", "f.cab", true},
        {"/p.png", "g.mp3", false},      {"/tagged.mp3", "h.png", false},
        {"/frames.mp3", "i.cab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        HttpFileDownloader downloader;
        // Compares success itself with the expected flag, so one line serves both the accepted and
        // the refused cases.
        EXPECT_EQ(downloader.Download(server_.host(), c.path, folder_.file(c.target)) == 0,
                  c.stored);
        EXPECT_EQ(QFile::exists(folder_.file(c.target)), c.stored);
    }
}

TEST_F(FaultyServiceTest, HugeBodiesStopAtTheLimitOfTheirKind) {
    // Read from the limits in force, so the test follows a change of the default. The sound limit
    // applies because the target is an .mp3.
    const int64_t limit = GetDownloadLimits().maxSoundBytes;
    for (const char* path : {"/huge", "/huge-chunked"}) {
        SCOPED_TRACE(path);
        RecordingCallback callback;
        HttpFileDownloader downloader(&callback);
        EXPECT_NE(downloader.Download(server_.host(), path, folder_.file("big.mp3")), 0);
        EXPECT_TRUE(Files().isEmpty());
        // Nothing beyond the limit was written.
        EXPECT_LE(callback.progress.empty() ? 0 : callback.progress.back(), limit);
    }
    // Declared too long: refused before the first body byte.
    RecordingCallback callback;
    // Repeats /huge with a fresh callback, as the stricter claim holds only for a declared length.
    // The chunked body can be stopped only after its bytes have been counted.
    HttpFileDownloader downloader(&callback);
    EXPECT_NE(downloader.Download(server_.host(), "/huge", folder_.file("big.mp3")), 0);
    EXPECT_TRUE(callback.progress.empty());
    EXPECT_EQ(FetchText(server_.url("/huge-chunked")), QString());
}

TEST(ContentCheckTest, BodiesOfEachKind) {
    struct Case {
        ContentKind kind;
        std::string body;
        bool right;
        const char* why;
    };
    // The first 200 bytes of a single frame, too few to hold all of it.
    std::string cutFrame = test::Mp3Frames(1).substr(0, 200);
    // A whole frame followed by 8 bytes that start no other frame. A frame that ends exactly with
    // the body is accepted, so what follows it matters.
    std::string lonelyFrame = test::Mp3Frames(1) + "xxxxxxxx";
    std::string badTag = test::Id3Sound();
    // Byte 3 comes right after the letters ID3 and holds the major version of the tag; a space is
    // not a valid one.
    badTag[3] = ' ';
    // The movie bodies are built with an explicit length, 8 or 10, because they contain zero bytes
    // at which a plain literal would end.
    const Case cases[] = {
        {ContentKind::Sound, test::Mp3Frames(3), true, "frames"},
        {ContentKind::Sound, test::Mp3Frames(1), true, "one whole frame"},
        {ContentKind::Sound, test::Id3Sound(), true, "ID3 tag"},
        {ContentKind::Sound, cutFrame, false, "less than one frame"},
        {ContentKind::Sound, lonelyFrame, false, "no second frame after the first"},
        {ContentKind::Sound, badTag, false, "ID3 with no version"},
        {ContentKind::Sound, "<html>error</html>", false, "error page"},
        {ContentKind::Sound, test::RandomBytes(3000), false, "random"},
        {ContentKind::Picture, test::PngPicture(), true, "PNG"},
        {ContentKind::Picture, test::JpegPicture(), true, "JPEG"},
        {ContentKind::Picture, "GIF89a", false, "other picture"},
        {ContentKind::Cabinet, test::Cabinet(), true, "cabinet"},
        {ContentKind::Cabinet, "PK\x03\x04", false, "zip"},
        {ContentKind::Movie, std::string("FWS\x0a\x20\0\0\0", 8), true, "movie"},
        {ContentKind::Movie, std::string("CWS\x0a\x20\0\0\0xx", 10), true, "compressed movie"},
        {ContentKind::Movie, "FWS", false, "movie cut after its signature"},
        {ContentKind::Movie, "<html>error</html>", false, "error page"},
        {ContentKind::Other, test::RandomBytes(30), true, "unchecked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BodyLooksLike(c.kind, QByteArray::fromStdString(c.body),
                                static_cast<int64_t>(c.body.size())),
                  c.right);
    }
    // Random bodies pass the sound check very rarely.
    int passed = 0;
    // Each body comes from its own seed, so a failure can be traced to the bodies that caused it.
    // None of the 2000 may pass.
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        const std::string body = test::RandomBytes(3000, seed);
        passed += BodyLooksLike(ContentKind::Sound, QByteArray::fromStdString(body), 3000) ? 1 : 0;
    }
    EXPECT_EQ(passed, 0);
    // Only the extension counts, whatever the folders before it, and upper case is treated like
    // lower case.
    EXPECT_EQ(ContentKindOf("/a/b/Word.MP3"), ContentKind::Sound);
    EXPECT_EQ(ContentKindOf("x.jpeg"), ContentKind::Picture);
    EXPECT_EQ(ContentKindOf("x.cab"), ContentKind::Cabinet);
    EXPECT_EQ(ContentKindOf("x.swf"), ContentKind::Movie);
    EXPECT_EQ(ContentKindOf("x.dat"), ContentKind::Other);
}

TEST(CacheFilesTest, StaleTemporaryFilesAreRemovedAndBadFilesDropped) {
    test::TempFolder folder;
    // Has the form of a temporary name: the target's name, six characters, then .upd. It is dated
    // back by an hour below.
    const QString stale = folder.write("sound/An/h/hello.mp3.Ab12Cd.upd", {});
    const QString fresh = folder.write("sound/An/h/hi.mp3.Zz99Yy.upd", "in progress");
    // Ends in .upd but lacks the six-character part, so it must survive both cleanings.
    const QString other = folder.write("image/notes.upd", "not ours");
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    // Unlike the cleaning done by a download, this one goes down into subfolders. The file is 3600
    // seconds old against a limit of 120, and the fresh one is not counted.
    EXPECT_EQ(RemoveStaleDownloadFiles(folder.path(), 120), 1);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(QFile::exists(other));
    // With an age limit of 0 even the file just written goes. The count is 1 again, so notes.upd
    // was spared for its name and not its age.
    EXPECT_EQ(RemoveStaleDownloadFiles(folder.path(), 0), 1);
    EXPECT_FALSE(QFile::exists(fresh));

    const QString bad =
        folder.write("sound/An/b/bad.mp3", QByteArray::fromStdString(test::RandomBytes(3000)));
    const QString good =
        folder.write("image/g/good.png", QByteArray::fromStdString(test::PngPicture()));
    // The check has a side effect: a file whose content does not fit its extension is deleted, so
    // that it can be fetched anew.
    EXPECT_FALSE(UsableCachedFile(bad));
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_TRUE(UsableCachedFile(good));
    // Asked twice on purpose, to show that the first check left the good file in place.
    EXPECT_TRUE(UsableCachedFile(good));
    EXPECT_FALSE(UsableCachedFile(folder.file("missing.mp3")));
}

}  // namespace
}  // namespace vobi
