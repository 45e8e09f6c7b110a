// vobi-server against hostile clients: idle and slow connections, script injection in
// the web pages, file modes, concurrent uploads and the size of the log.

#include "account/protocol.h"
#include "server/private_files.h"
#include "tests/server/exam_book.h"
#include "tests/server/server_process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

namespace vobi {
namespace {

using test::ServerProcess;
using Clock = std::chrono::steady_clock;

// True when the peer closed the connection within `limit` (anything it sent is dropped).
bool ClosedWithin(int fd, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return true;
        }
    }
}

double RequestMs(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(20, 0);
    client.set_read_timeout(20, 0);
    const auto start = Clock::now();
    const auto res = client.Get("/interface/user?t=&m=&action=getScoreRule");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return res && res->status == 200 && res->body.find("\"sign\"") != std::string::npos ? ms : 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(ServiceConnections, IdleAndTricklingClientsDoNotStarveRequests) {
    ServerProcess server;
    ASSERT_TRUE(server.started());
    const auto opened = Clock::now();
    std::vector<int> idle;
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        const int fd = test::ConnectLoopback(server.port());
        ASSERT_GE(fd, 0);
        (i % 4 == 0 ? slow : idle).push_back(fd);
    }
    // A quarter trickle a request head, one byte at a time.
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string head = "GET /interface/user?t=&m=&action=getScoreRule HTTP/1.1\r\n";
        for (std::size_t at = 0; at < head.size() && !done; ++at) {
            for (int fd : slow) {
                ::send(fd, &head[at], 1, MSG_NOSIGNAL);
            }
            for (int i = 0; i < 10 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        ms.push_back(RequestMs(server.port()));
    }
    EXPECT_LT(Median(ms), 100.0);
    EXPECT_LT(*std::max_element(ms.begin(), ms.end()), 1000.0);
    std::printf("request with 200 idle or slow connections open: median %.1f ms, max %.1f ms\n",
                Median(ms), *std::max_element(ms.begin(), ms.end()));

    // Whether idle or trickling, a connection without a whole request head within the head
    // time-out is closed; not before.
    for (int fd : slow) {
        EXPECT_TRUE(ClosedWithin(fd, std::chrono::milliseconds(8000)));
    }
    EXPECT_GT(Clock::now() - opened, std::chrono::milliseconds(4500));
    for (int fd : idle) {
        EXPECT_TRUE(ClosedWithin(fd, std::chrono::milliseconds(2000)));
    }
    done = true;
    trickle.join();
    for (int fd : idle) {
        ::close(fd);
    }
    for (int fd : slow) {
        ::close(fd);
    }
    EXPECT_LT(RequestMs(server.port()), 1000.0);
}

TEST(ServiceConnections, TheLongestWaitingConnectionMakesRoom) {
    ServerProcess server({QStringLiteral("--max-connections"), QStringLiteral("20")});
    ASSERT_TRUE(server.started());
    std::vector<int> idle;
    for (int i = 0; i < 60; ++i) {
        idle.push_back(test::ConnectLoopback(server.port()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(RequestMs(server.port()), 1000.0);
    // The first ones were closed for the later ones.
    EXPECT_TRUE(ClosedWithin(idle.front(), std::chrono::milliseconds(500)));
    for (int fd : idle) {
        ::close(fd);
    }
}

TEST(ServiceConnections, KeptAliveAndPipelinedRequests) {
    ServerProcess server;
    ASSERT_TRUE(server.started());
    const int fd = test::ConnectLoopback(server.port());
    ASSERT_GE(fd, 0);
    // Two requests in one piece, a body split across the head's piece and a later one.
    const std::string two =
        "GET /interface/user?t=&m=&action=getScoreRule HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /nothing-here HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(::send(fd, two.data(), two.size(), MSG_NOSIGNAL), static_cast<ssize_t>(two.size()));
    const std::string post =
        "POST /qqLogin.qq HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 29\r\n\r\nuser";
    ASSERT_EQ(::send(fd, post.data(), post.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(post.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string rest = "name=alice&password=wrong";
    ASSERT_EQ(::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(rest.size()));
    std::string replies;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        replies.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto first = replies.find("HTTP/1.1 200");
    const auto second = replies.find("HTTP/1.1 404", first);
    const auto third = replies.find("HTTP/1.1 200", second);
    ASSERT_NE(first, std::string::npos) << replies;
    ASSERT_NE(second, std::string::npos) << replies;
    ASSERT_NE(third, std::string::npos) << replies;
    EXPECT_NE(replies.find("\"sign\""), std::string::npos);
    EXPECT_NE(replies.find("Keep-Alive: timeout=5"), std::string::npos);
    EXPECT_NE(replies.find("qqLoginError", third), std::string::npos);

    // Long heads are answered without holding anything.
    int status = 0;
    server.Get("/x?" + std::string(100000, 'a'), &status);
    EXPECT_EQ(status, 414);
    httplib::Client client("127.0.0.1", server.port());
    const auto res = client.Get("/qqLogin.qq", {{"X-Big", std::string(70000, 'b')}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 431);
}

std::string HtmlUnescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos;) {
            text.replace(at, std::strlen(entity), plain);
            at += std::strlen(plain);
        }
    }
    return text;
}

// The values of one attribute across a page, HTML-decoded as a browser would.
std::vector<std::string> AttributeValues(const std::string& html, const std::string& name) {
    std::vector<std::string> values;
    const std::regex attribute("\\s" + name + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute);
         it != std::sregex_iterator(); ++it) {
        values.push_back(HtmlUnescape((*it)[1]));
    }
    return values;
}

TEST(ServicePages, HostileValuesStayText) {
    ServerProcess server({}, [](const QString& content) { test::WriteExamBook(content); });
    ASSERT_TRUE(server.started());
    const std::string hostile[] = {
        "'-alert(document.domain)-'",
        "\"><img src=x onerror=alert(1)>",
        "</script><script>alert(1)</script>",
        "';alert(1);//",
        "\\';alert(1);//",
        "&#39;-alert(1)-&#39;",
        "javascript:alert(1)",
        "<svg/onload=alert(1)>",
        "x\xe2\x80\xa8"
        "alert(1)",
        "O'Brien 小明",
    };
    const std::regex inlineHandler("<[^>]*\\son[a-z]+\\s*=", std::regex::icase);
    for (const std::string& value : hostile) {
        SCOPED_TRACE(value);
        const std::string v = protocol::EscapeQueryBytes(value, true);
        const std::string pages[] = {
            "/testListPage.exam?username=" + v + "&edition=Book%201",
            "/exam.exam?id=1&username=" + v + "&edition=Book%201",
            "/testListPage.exam?username=" + v + "&edition=" + v,
            "/exam.exam?id=1&username=" + v + "&edition=" + v,
            "/exam.exam?id=7&username=" + v,
            "/goodsList.goods?username=" + v + "&score=60",
            "/loginSuccess.do?type=qqlogin&username=" + v,
            "/qqLogin.qq",
            "/wjx/jq/vobi.aspx",
            "/wjx/join/complete.aspx?q=" + v,
        };
        for (const std::string& page : pages) {
            SCOPED_TRACE(page);
            int status = 0;
            const std::string html = server.Get(page, &status);
            ASSERT_EQ(status, 200);
            EXPECT_FALSE(std::regex_search(html, inlineHandler));
            // Only the page's own script, and no value inside it.
            const auto open = html.find("<script");
            EXPECT_EQ(html.find("<script", open == std::string::npos ? 0 : open + 1),
                      std::string::npos);
            if (open != std::string::npos) {
                const std::string script = html.substr(open, html.find("</script>") - open);
                EXPECT_EQ(script.find("alert"), std::string::npos);
                EXPECT_EQ(script.find("Brien"), std::string::npos);
            }
            EXPECT_EQ(html.find("<img"), std::string::npos);
            EXPECT_EQ(html.find("<svg"), std::string::npos);
            for (const std::string& href : AttributeValues(html, "(?:href|data-href)")) {
                EXPECT_EQ(href.rfind("javascript", 0), std::string::npos) << href;
            }
        }
        // The exam links carry the values to the exam page unchanged.
        const std::string list = server.Get(pages[0]);
        const std::string query =
            "username=" + protocol::EscapeQueryBytes(value) + "&edition=Book%201";
        const auto links = AttributeValues(list, "data-href");
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0], "/exam.exam?id=1&" + query);
        EXPECT_EQ(AttributeValues(list, "data-query"), std::vector<std::string>{query});
    }
}

int Mode(const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777)
                                                            : -1;
}

httplib::Result Upload(int port, const std::string& user, const std::string& bytes) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20, 0);
    const httplib::MultipartFormDataItems items = {
        {"userId", bytes, "MyWord.db", "application/octet-stream"}};
    return client.Post(("/Mivo/uploadNewWordFile.do?userId=" + user).c_str(), items);
}

TEST(ServiceFiles, SecretsAreReadableByTheServiceOnly) {
    // Files an older service left readable by all are narrowed as well.
    test::TempFolder root;
    const QString data = root.file(QStringLiteral("data"));
    root.write(QStringLiteral("data/sms-outbox.txt"), "old\n");
    root.write(QStringLiteral("data/vobi-server.log"), "old\n");
    QFile::setPermissions(data + QStringLiteral("/sms-outbox.txt"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadOther | QFileDevice::ReadGroup);
    {
        ServerProcess server({QStringLiteral("--data-dir"), data});
        ASSERT_TRUE(server.started());
        ASSERT_EQ(server.Signed("action=register&username=alice&password=" +
                                protocol::ScramblePassword("secret1") + "&mobile=&from=Vobi"),
                  "1");
        ASSERT_EQ(server.Signed("action=regCode&mobile=13800000001&app=x", "/interface/sms").size(),
                  6u);
        const auto res = Upload(server.port(), "alice", "hard words");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->body, "{\"code\":\"1\"}");
        for (const char* name : {"vobi-server.db", "vobi-server.db-wal", "vobi-server.db-shm",
                                 "vobi-server.log", "sms-outbox.txt", "uploads/1/MyWord.db"}) {
            EXPECT_EQ(Mode(data + "/" + name), 0600) << name;
        }
        for (const char* name : {"uploads", "uploads/1"}) {
            EXPECT_EQ(Mode(data + "/" + name), 0700) << name;
        }
    }
    // A data folder the service creates is its own.
    ServerProcess fresh;
    ASSERT_TRUE(fresh.started());
    EXPECT_EQ(Mode(fresh.dataDir()), 0700);
    EXPECT_EQ(Mode(fresh.dataDir() + QStringLiteral("/vobi-server.db")), 0600);
}

TEST(ServiceFiles, PrivateFileHelpersIgnoreAWideUmask) {
    const mode_t previous = ::umask(022);
    test::TempFolder root;
    const std::filesystem::path base = root.path().toStdString();
    EXPECT_TRUE(server::MakePrivateFolders(base / "a" / "b"));
    EXPECT_EQ(Mode(root.file(QStringLiteral("a"))), 0700);
    EXPECT_EQ(Mode(root.file(QStringLiteral("a/b"))), 0700);
    EXPECT_TRUE(server::WritePrivateFileAtomically(base / "a" / "b" / "f", "one"));
    EXPECT_TRUE(server::WritePrivateFileAtomically(base / "a" / "b" / "f", "two"));
    EXPECT_EQ(Mode(root.file(QStringLiteral("a/b/f"))), 0600);
    EXPECT_EQ(root.read(QStringLiteral("a/b/f")), "two");
    EXPECT_EQ(QDir(root.file(QStringLiteral("a/b"))).entryList(QDir::Files).size(), 1);
    // A folder that cannot be made is a failure, not a crash.
    EXPECT_FALSE(server::WritePrivateFileAtomically(base / "a" / "b" / "f" / "g", "x"));
    ::umask(previous);
}

TEST(ServiceFiles, ConcurrentUploadsForOneUserAllLand) {
    ServerProcess server;
    ASSERT_TRUE(server.started());
    ASSERT_EQ(server.Signed("action=register&username=alice&password=" +
                            protocol::ScramblePassword("secret1") + "&mobile=&from=Vobi"),
              "1");
    const std::string a(200000, 'a');
    const std::string b(150000, 'b');
    std::atomic<int> failures{0};
    for (int round = 0; round < 40; ++round) {
        std::vector<std::thread> pair;
        for (const std::string* bytes : {&a, &b}) {
            pair.emplace_back([&, bytes] {
                const auto res = Upload(server.port(), "alice", *bytes);
                if (!res || res->status != 200 || res->body != "{\"code\":\"1\"}") {
                    ++failures;
                }
            });
        }
        for (auto& t : pair) {
            t.join();
        }
    }
    EXPECT_EQ(failures, 0);
    const QByteArray stored = server.ReadDataFile(QStringLiteral("uploads/1/MyWord.db"));
    EXPECT_TRUE(stored == QByteArray::fromStdString(a) || stored == QByteArray::fromStdString(b));
    // No temporary files are left behind, and a restart removes those a crash left.
    EXPECT_EQ(QDir(server.dataDir() + QStringLiteral("/uploads/1")).entryList(QDir::Files),
              QStringList{QStringLiteral("MyWord.db")});
    QFile stale(server.dataDir() + QStringLiteral("/uploads/1/MyWord.db.part-AbC123"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ServerProcess again({QStringLiteral("--data-dir"), server.dataDir()});
    ASSERT_TRUE(again.started());
    EXPECT_FALSE(stale.exists());
    EXPECT_EQ(server.ReadDataFile(QStringLiteral("uploads/1/MyWord.db")), stored);
}

TEST(ServiceFiles, TheLogIsRotatedBySize) {
    ServerProcess server({QStringLiteral("--log-max-bytes"), QStringLiteral("4096")});
    ASSERT_TRUE(server.started());
    for (int i = 0; i < 120; ++i) {
        server.Get("/interface/user?t=&m=&action=getScoreRule&username=user" + std::to_string(i));
    }
    // A request's line is written just after its reply.
    QByteArray current;
    for (int i = 0; i < 100 && !current.contains("username=user119"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        current = server.ReadDataFile(QStringLiteral("vobi-server.log"));
    }
    const QByteArray previous = server.ReadDataFile(QStringLiteral("vobi-server.log.1"));
    EXPECT_LT(current.size(), 4096);
    EXPECT_GE(previous.size(), 4096);
    EXPECT_LT(previous.size(), 4096 + 512);
    EXPECT_TRUE(current.contains("username=user119"));
    EXPECT_TRUE(previous.endsWith('\n'));
    EXPECT_EQ(Mode(server.dataDir() + QStringLiteral("/vobi-server.log.1")), 0600);
    EXPECT_EQ(Mode(server.dataDir() + QStringLiteral("/vobi-server.log")), 0600);
    EXPECT_EQ(QDir(server.dataDir()).entryList({QStringLiteral("vobi-server.log*")}).size(), 2);
}

}  // namespace
}  // namespace vobi
