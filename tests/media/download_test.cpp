#include "media/downloader.h"
#include "tests/media/loopback_server.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace vobi {
namespace {

using namespace std::chrono_literals;

std::string Body(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    return body;
}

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
    int64_t beginTotal = -1;
    std::vector<int64_t> progress;
    int64_t lastTotal = -1;
    int ends = 0;
    int64_t cancelAfter = 0;
};

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        DownloadLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.lowSpeedBytes = 1000;
        limits.lowSpeedSeconds = 1;
        SetDownloadLimits(limits);

        auto& s = server_.server();
        s.Get("/ok.mp3", [](const httplib::Request& request, httplib::Response& response) {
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
            response.set_content_provider(
                200000, "audio/mpeg", [](size_t offset, size_t, httplib::DataSink& sink) {
                    const std::string block = Body(200000).substr(offset, 1000);
                    sink.write(block.data(), block.size());
                    std::this_thread::sleep_for(100us);
                    return true;
                });
        });
        // 10 bytes every 200 ms: far below the low-speed limit.
        s.Get("/slow.mp3", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(100000, "audio/mpeg",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (server_.stopping() || offset >= 100000) {
                                                  return false;
                                              }
                                              std::this_thread::sleep_for(200ms);
                                              return sink.write(Body(10).data(), 10);
                                          });
        });
        s.Get("/chunked.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/html",
                                                  [](size_t offset, httplib::DataSink& sink) {
                                                      if (offset >= 3000) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      sink.write(Body(1000).data(), 1000);
                                                      return true;
                                                  });
        });
        s.Get("/text", [](const httplib::Request& request, httplib::Response& response) {
            HeadersSeen() = request.headers;
            response.set_content("version=3", "text/html");
        });
        server_.Start();
    }

    void TearDown() override { SetDownloadLimits(DownloadLimits{}); }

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
    ASSERT_EQ(downloader.Download(server_.host(), "/ok.mp3", target), 0);
    EXPECT_EQ(folder_.read("ok.mp3"), QByteArray::fromStdString(Body(5000)));
    EXPECT_EQ(callback.beginPath, "/ok.mp3");
    EXPECT_EQ(callback.beginTotal, 5000);
    ASSERT_FALSE(callback.progress.empty());
    EXPECT_EQ(callback.progress.back(), 5000);
    EXPECT_EQ(callback.ends, 1);
    EXPECT_TRUE(callback.errors.empty());
    // Only the target is left behind, no temporary file.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"ok.mp3"});

    const auto& headers = HeadersSeen();
    auto header = [&](const char* name) {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    };
    EXPECT_EQ(header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)");
    EXPECT_EQ(header("Accept"), "*/*");
    EXPECT_EQ(header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(header("Connection"), "Keep-Alive");
    EXPECT_EQ(header("Host"), server_.host().toStdString());
}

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RecordingCallback callback;
        HttpFileDownloader downloader(&callback);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_NE(downloader.Download(server_.host(), c.path, folder_.file("new.mp3")), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_FALSE(QFile::exists(folder_.file("new.mp3")));
        EXPECT_EQ(callback.errors, std::vector<int>{500});
        EXPECT_EQ(callback.ends, 0);

        // An older complete file is not replaced by the failed transfer.
        folder_.write("old.mp3", "complete old file");
        EXPECT_NE(downloader.Download(server_.host(), c.path, folder_.file("old.mp3")), 0);
        EXPECT_EQ(folder_.read("old.mp3"), "complete old file");
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"old.mp3"});
    }
}

TEST_F(DownloaderTest, ManyBlocksAreReportedInOrder) {
    RecordingCallback callback;
    HttpFileDownloader downloader(&callback);
    ASSERT_EQ(downloader.Download(server_.host(), "/blocks.mp3", folder_.file("b.mp3")), 0);
    EXPECT_EQ(folder_.read("b.mp3").size(), 200000);
    ASSERT_GT(callback.progress.size(), 5u);
    EXPECT_TRUE(std::is_sorted(callback.progress.begin(), callback.progress.end()));
    EXPECT_EQ(callback.progress.back(), 200000);
    EXPECT_EQ(callback.lastTotal, 200000);
}

TEST_F(DownloaderTest, CallbackCancelStopsAndFails) {
    RecordingCallback callback;
    callback.cancelAfter = 1;
    HttpFileDownloader downloader(&callback);
    EXPECT_NE(downloader.Download(server_.host(), "/blocks.mp3", folder_.file("b.mp3")), 0);
    EXPECT_EQ(callback.progress.size(), 1u);
    EXPECT_EQ(callback.errors, std::vector<int>{500});
    EXPECT_FALSE(QFile::exists(folder_.file("b.mp3")));
}

TEST_F(DownloaderTest, CancelFlagEndsAStalledTransfer) {
    DownloadLimits limits;
    limits.lowSpeedSeconds = 60;  // only the flag can end it
    SetDownloadLimits(limits);
    std::atomic<bool> cancel{false};
    HttpFileDownloader downloader;
    downloader.SetCancelFlag(&cancel);
    std::thread trigger([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NE(downloader.Download(server_.host(), "/slow.mp3", folder_.file("s.mp3")), 0);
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
    test::RawReplyServer raw("HTTP/1.1 206 Partial Content\r\nContent-Length: 4\r\n\r\nbody");
    HttpFileDownloader downloader;
    EXPECT_NE(downloader.Download(raw.host(), "/x.mp3", folder_.file("x.mp3")), 0);
    EXPECT_FALSE(QFile::exists(folder_.file("x.mp3")));
}

TEST_F(DownloaderTest, DownloadUrlReplacesTheTargetOnlyWhenComplete) {
    HttpFileDownloader downloader;
    folder_.write("setup.cab", "previous version");
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/short.mp3"), folder_.file("setup.cab")), E_FAIL);
    EXPECT_EQ(folder_.read("setup.cab"), "previous version");
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/missing.mp3"), folder_.file("setup.cab")),
              E_FAIL);
    EXPECT_EQ(folder_.read("setup.cab"), "previous version");
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"setup.cab"});

    EXPECT_EQ(downloader.DownloadUrl(server_.url("/ok.mp3"), folder_.file("setup.cab")), S_OK);
    EXPECT_EQ(folder_.read("setup.cab").size(), 5000);

    // CREATE_NEW keeps an existing target.
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/ok.mp3"), folder_.file("setup.cab"), CREATE_NEW),
              E_FAIL);
    EXPECT_EQ(downloader.DownloadUrl(server_.url("/ok.mp3"), folder_.file("fresh.cab"), CREATE_NEW),
              S_OK);
}

TEST_F(DownloaderTest, UnparsableUrlFailsWithoutNetwork) {
    RecordingCallback callback;
    HttpFileDownloader downloader(&callback);
    for (const char* url :
         {"", "not a url", "http://", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(downloader.DownloadUrl(url, folder_.file("x")), E_FAIL);
        EXPECT_EQ(FetchText(url), QString());
    }
    EXPECT_TRUE(callback.progress.empty());
    EXPECT_FALSE(QFile::exists(folder_.file("x")));
}

TEST_F(DownloaderTest, FetchTextReturnsWholeBodiesOnly) {
    EXPECT_EQ(FetchText(server_.url("/text")), "version=3");
    auto it = HeadersSeen().find("Accept");
    ASSERT_NE(it, HeadersSeen().end());
    EXPECT_EQ(it->second, "text/html");
    EXPECT_EQ(FetchText(server_.url("/chunked.txt")).size(), 3000);
    EXPECT_EQ(FetchText(server_.url("/short.mp3")), QString());
    EXPECT_EQ(FetchText(server_.url("/missing.mp3")), QString());
}

TEST(RequestUrlTest, EscapesWhatARequestLineCannotCarry) {
    EXPECT_EQ(RequestUrl("h:81", "/Vobi/Sound/i/ice cream.mp3"),
              "http://h:81/Vobi/Sound/i/ice%20cream.mp3");
    EXPECT_EQ(RequestUrl("h", "/Vobi/Listen/12/a/Unit3/50%60%60.mp3"),
              "http://h/Vobi/Listen/12/a/Unit3/50%60%60.mp3");
    EXPECT_EQ(RequestUrl("h", "/a?b#c`d"), "http://h/a%3Fb%23c%60d");
}

TEST(ResourceServerTest, TakesAHostOrABaseUrl) {
    SetResourceServer("http://127.0.0.1:28081/");
    EXPECT_EQ(ResourceServer(), "127.0.0.1:28081");
    SetResourceServer("media.example:80");
    EXPECT_EQ(ResourceServer(), "media.example:80");
    SetResourceServer({});
    if (qEnvironmentVariableIsEmpty("VOBI_RESOURCE_SERVER") &&
        qEnvironmentVariableIsEmpty("VOBI_SERVICE_URL")) {
        EXPECT_EQ(ResourceServer(), "127.0.0.1:28080");
    }
}

}  // namespace
}  // namespace vobi
