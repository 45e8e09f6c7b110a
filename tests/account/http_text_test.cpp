// Text requests on their own: what the other request tests do not show. This program makes
// no file transfer, so the HTTP library of the file transfers must never be loaded in it.

#include "account/http_text.h"
#include "account/service_request.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/media/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace vobi {
namespace {

bool HttpLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

QString LastErrorCode() {
    return GetProfileString(AppPath(QStringLiteral("Error.txt")), QStringLiteral("UrlError"),
                            QStringLiteral("2Error"));
}

// "苹果" sent in two chunks that split its first character.
void ServeSplitCharacter(test::LoopbackServer& server) {
    server.server().Get("/split", [](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            const std::string text = "\xe8\x8b\xb9\xe6\x9e\x9c";
            if (offset == 0) {
                sink.write(text.data(), 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sink.write(text.data() + 1, text.size() - 1);
            } else {
                sink.done();
            }
            return true;
        });
    });
}

TEST(HttpTextTest, WorkersFetchWithoutLoadingTheHttpLibrary) {
    test::TempAppFolders folders;
    test::LoopbackServer server;
    ServeSplitCharacter(server);
    server.Start();
    ASSERT_FALSE(HttpLibraryMapped());

    // A request of a window: on a worker of the request pool.
    std::optional<HttpTextResult> pooled;
    ServiceRequest request;
    const QString url = server.url(QStringLiteral("/split"));
    request.Start([url] { return FetchText(url, 5000); },
                  [&pooled](const HttpTextResult& result) { pooled = result; });
    ASSERT_TRUE(test::WaitFor([&pooled] { return pooled.has_value(); }));
    // And on a plain thread that has no event loop of its own.
    HttpTextResult plain;
    std::thread([&plain, url] { plain = FetchText(url, 5000); }).join();

    for (const HttpTextResult& result : {*pooled, plain}) {
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.body, QStringLiteral("苹果"));
    }
    EXPECT_FALSE(HttpLibraryMapped());
}

TEST(HttpTextTest, RedirectsAreFollowedFiveTimesToWebAddressesOnly) {
    test::TempAppFolders folders;
    test::LoopbackServer server;
    auto& s = server.server();
    // /hop/N redirects N times before the answer.
    s.Get(R"(/hop/(\d+))", [&server](const httplib::Request& req, httplib::Response& r) {
        const int left = std::stoi(req.matches[1]);
        if (left == 0) {
            r.set_content("end", "text/plain");
        } else {
            r.set_redirect(server.url(QStringLiteral("/hop/%1").arg(left - 1)).toStdString());
        }
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("file:///etc/hostname");
    });
    s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("ftp://127.0.0.1/x");
    });
    server.Start();

    struct Case {
        QString url;
        HttpFailure failure;
        const char* code;  // of the error record; empty: none
    };
    const Case cases[] = {
        {server.url(QStringLiteral("/hop/5")), HttpFailure::None, ""},
        {server.url(QStringLiteral("/hop/6")), HttpFailure::Other, "20010"},
        {server.url(QStringLiteral("/to-file")), HttpFailure::Other, "20301"},
        {server.url(QStringLiteral("/to-ftp")), HttpFailure::Other, "20301"},
        {QStringLiteral("file:///etc/hostname"), HttpFailure::Other, "20301"},
        {QStringLiteral("http:///no-host"), HttpFailure::Other, "20301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        QFile::remove(AppPath(QStringLiteral("Error.txt")));
        const HttpTextResult result = FetchText(c.url, 5000);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.body, c.failure == HttpFailure::None ? QStringLiteral("end") : QString());
        EXPECT_EQ(LastErrorCode(), QString::fromLatin1(c.code));
    }
}

TEST(HttpTextTest, BodyLimitHoldsAtOneMebibyte) {
    test::TempAppFolders folders;
    test::LoopbackServer server;
    auto& s = server.server();
    constexpr size_t kLimit = 1024 * 1024;
    s.Get("/exact", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(kLimit, 'a'), "text/plain");
    });
    // No length announced: the limit is found while reading.
    s.Get("/over", [](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset > kLimit) {
                sink.done();
                return true;
            }
            const std::string block(64 * 1024 + 1, 'a');
            return sink.write(block.data(), block.size());
        });
    });
    // Announces 2 MiB, sends a few bytes and then stalls: the announcement is enough.
    s.Get("/announced", [&server](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(2 * kLimit, "text/plain",
                               [&server](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset == 0) {
                                       return sink.write("aaaa", 4);
                                   }
                                   std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                   return !server.stopping();
                               });
    });
    server.Start();

    const HttpTextResult exact = FetchText(server.url(QStringLiteral("/exact")), 10000);
    EXPECT_TRUE(exact.ok());
    EXPECT_EQ(exact.body.size(), static_cast<qsizetype>(kLimit));

    const HttpTextResult over = FetchText(server.url(QStringLiteral("/over")), 10000);
    EXPECT_EQ(over.failure, HttpFailure::BodyTooLong);
    EXPECT_EQ(LastErrorCode(), QStringLiteral("20900"));

    QElapsedTimer timer;
    timer.start();
    const HttpTextResult announced = FetchText(server.url(QStringLiteral("/announced")), 10000);
    EXPECT_EQ(announced.failure, HttpFailure::BodyTooLong);
    EXPECT_LT(timer.elapsed(), 3000);
}

}  // namespace
}  // namespace vobi
