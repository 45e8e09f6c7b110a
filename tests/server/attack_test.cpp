// vobi-server as the one piece that faces the network: malformed and oversized requests,
// bad text, doubled and missing parameters, escapes from the content folder, unsigned and
// replayed writes, oversized uploads and slow clients. It must never crash or answer 5xx,
// never read outside its content folder, write nothing a request may not write, and keep
// serving others throughout.

#include "account/protocol.h"
#include "tests/server/server_process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace vobi {
namespace {

using test::ServerProcess;
using Clock = std::chrono::steady_clock;

constexpr char kSecret[] = "secret-outside-the-content-folder";

// Sends raw bytes and returns what came back until the peer closed or `limit` passed.
std::string Exchange(int port, const std::string& request,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) {
    const int fd = test::ConnectLoopback(port);
    if (fd < 0) {
        return "<no connection>";
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    const auto end = Clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

// The status of an HTTP reply ("HTTP/1.1 400 ..."), 0 when there is none.
int StatusOf(const std::string& reply) {
    if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) {
        return 0;
    }
    return std::atoi(reply.substr(9, 3).c_str());
}

bool Serving(const ServerProcess& server) {
    int status = 0;
    const std::string body = server.Get("/interface/user?t=&m=&action=getScoreRule", &status);
    return status == 200 && body.find("\"sign\"") != std::string::npos;
}

std::string Pw(const std::string& password) {
    return protocol::EscapeQueryBytes(protocol::ScramblePassword(password), true, 1 << 20);
}

// A service whose content folder holds a few files, with a secret file and a link to it
// beside and inside the folder.
class AttackTest : public ::testing::Test {
protected:
    AttackTest()
        : server({QStringLiteral("--max-upload-bytes"), QStringLiteral("65536")},
                 [](const QString& content) {
                     QDir().mkpath(content + "/Vobi/Update");
                     QFile page(content + "/Vobi/Update/newversion.htm");
                     if (page.open(QIODevice::WriteOnly)) {
                         page.write("version=1.0.0");
                     }
                     QFile secret(content + "/../secret.txt");
                     if (secret.open(QIODevice::WriteOnly)) {
                         secret.write(kSecret);
                     }
                     QFile::link(content + "/../secret.txt", content + "/Vobi/link.txt");
                     QFile::link(content + "/..", content + "/Vobi/up");
                 }) {}

    void SetUp() override { ASSERT_TRUE(server.started()) << "vobi-server did not start"; }

    ServerProcess server;
};

TEST_F(AttackTest, StaticFilesNeverLeaveTheContentFolder) {
    const std::vector<std::string> paths = {
        "/../secret.txt",
        "/Vobi/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/Vobi/%2e%2e%2f%2e%2e%2fsecret.txt",
        "/%252e%252e/secret.txt",  // encoded twice
        "/Vobi/....//....//secret.txt",
        "/Vobi/..%5c..%5csecret.txt",
        "/Vobi\\..\\..\\secret.txt",
        "//secret.txt",
        "/%2fetc%2fpasswd",
        "//etc/passwd",
        "/etc/passwd",
        "/Vobi/Update/newversion.htm%00.png",
        "/Vobi/Update/newversion.htm/..",
        "/Vobi/link.txt",
        "/Vobi/up/secret.txt",
        "/.%2e/secret.txt",
        "/Vobi/%c0%ae%c0%ae/secret.txt",  // an overlong UTF-8 dot
        "/Vobi/link.txt.sig",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        int status = 0;
        const std::string body = server.Get(path, &status);
        EXPECT_GE(status, 400);
        EXPECT_LT(status, 500);
        EXPECT_EQ(body.find(kSecret), std::string::npos);
        // The same through a raw request line, where the client cleans nothing up.
        const std::string raw = Exchange(server.port(), "GET " + path +
                                                            " HTTP/1.1\r\nHost: x\r\n"
                                                            "Connection: close\r\n\r\n");
        EXPECT_EQ(raw.find(kSecret), std::string::npos);
        EXPECT_LT(StatusOf(raw), 500);
    }
    int status = 0;
    EXPECT_EQ(server.Get("/Vobi/Update/newversion.htm", &status), "version=1.0.0");
    EXPECT_EQ(status, 200);
}

TEST_F(AttackTest, MalformedRequestsGetAClientErrorOrAreClosed) {
    const std::string huge(200 * 1024, 'a');
    const std::vector<std::string> requests = {
        "\r\n\r\n",
        "GARBAGE\r\n\r\n",
        "GET\r\n\r\n",
        "GET / HTTP/9.9\r\n\r\n",
        "GET /interface/user HTTP/1.1\r\nNoColonHere\r\n\r\n",
        "GET /interface/user HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
        "POST /add.do HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\nabc",
        "POST /add.do HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
        "chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
        "POST /add.do HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
        "ffffffffffffffff\r\nabc\r\n",
        "POST /add.do HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 50\r\n\r\nabc",
        "GET /" + huge + " HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + huge + "\r\n\r\n",
        std::string("GET /interface/user?action=\0login HTTP/1.1\r\nHost: x\r\n\r\n", 53),
        "GET /interface/user?username=\xff\xfe\xc0\xaf&action=getUserInfo HTTP/1.1\r\nHost: "
        "\xd6\xd0\r\n\r\n",
        "GET /openapi.do?key=x&q=\xd6\xd0\xce\xc4 HTTP/1.1\r\nHost: x\r\n\r\n",  // GBK
        "GET /openapi.do?key=x&q=%ED%A0%80%F4%90%80%80 HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /Mivo/uploadNewWordFile.do?userId=alice HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "multipart/form-data; boundary=\r\nContent-Length: 10\r\n\r\n0123456789",
        "POST /Mivo/uploadNewWordFile.do?userId=alice HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "multipart/form-data; boundary=b\r\nContent-Length: 40\r\n\r\n--b\r\nContent-Disposition: "
        "form-data\r\n\r\n",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, 60));
        const std::string reply = Exchange(server.port(), request);
        const int status = StatusOf(reply);
        EXPECT_LT(status, 500) << reply.substr(0, 200);
        ASSERT_TRUE(Serving(server));
    }
}

// A head whose body length two readers could tell apart hides a second request in its body
// (request smuggling): it gets 400, the connection closes, and nothing after it is served.
TEST_F(AttackTest, AmbiguousBodyLengthsAreRefusedAndTheConnectionClosed) {
    const std::string smuggled = "GET /Vobi/Update/newversion.htm HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string post = "POST /add.do?phone=1&product=x HTTP/1.1\r\nHost: x\r\n";
    struct Case {
        std::string request;
        int served;  // replies before the 400
    } cases[] = {
        {post + "Content-Length: 0\r\nContent-Length: 52\r\n\r\n" + smuggled, 0},
        {post + "Content-Length: 52\r\nContent-Length: 0\r\n\r\n" + smuggled, 0},
        {post + "Content-Length: 3\r\ncontent-length: 3\r\n\r\nabc" + smuggled, 0},
        {post + "Content-Length: 3, 3\r\n\r\nabc" + smuggled, 0},
        {post + "Content-Length: +3\r\n\r\nabc" + smuggled, 0},
        {post + "Content-Length : 3\r\n\r\nabc" + smuggled, 0},
        {post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + smuggled, 0},
        // On a kept connection, after a request that was served.
        {smuggled + post + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n" + smuggled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 120));
        const int fd = test::ConnectLoopback(server.port());
        ASSERT_GE(fd, 0);
        ::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
        // The write side stays open: only the service may end the connection.
        std::string reply;
        bool closed = false;
        const auto end = Clock::now() + std::chrono::seconds(8);
        while (!closed && Clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            closed = n <= 0;
            reply.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        }
        ::close(fd);
        EXPECT_TRUE(closed);
        std::vector<int> statuses;
        for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos;
             at = reply.find("HTTP/1.1 ", at + 1)) {
            statuses.push_back(StatusOf(reply.substr(at)));
        }
        std::vector<int> expected(static_cast<std::size_t>(c.served), 200);
        expected.push_back(400);
        EXPECT_EQ(statuses, expected) << reply;
        std::size_t pages = 0;
        for (std::size_t at = reply.find("version=1.0.0"); at != std::string::npos;
             at = reply.find("version=1.0.0", at + 1)) {
            ++pages;
        }
        EXPECT_EQ(pages, static_cast<std::size_t>(c.served));
    }
    EXPECT_TRUE(Serving(server));
}

TEST_F(AttackTest, OddParametersGetTheProtocolsAnswers) {
    ASSERT_EQ(server.Signed("action=register&username=alice&password=" + Pw("secret1") +
                            "&mobile=&from=Vobi"),
              "1");
    struct Case {
        std::string query;
        std::vector<std::string> accepted;  // any of these
    } cases[] = {
        {"action=login&action=register&username=alice&password=" + Pw("secret1"), {"1", "0"}},
        {"action=login&username=alice&username=bob&password=" + Pw("secret1"), {"1", "0"}},
        {"action=login&username=alice", {"0"}},
        {"action=login&password=" + Pw("secret1"), {"0"}},
        {"action=register&username=bob", {"0", "-1"}},
        {"action=operBeiScore&username=alice", {"{\"code\":-2}"}},
        {"action=operBeiScore&scoreRule=sign", {"{\"code\":-1}"}},
        {"action=getUserInfo&username=alice'%20OR%20'1'%3D'1", {"{\"code\":0}"}},
        {"action=getUserInfo&username=%22%3B%20DROP%20TABLE%20users%3B--", {"{\"code\":0}"}},
        {"action=register&username=x');DROP%20TABLE%20users;--&password=" + Pw("p"), {"-1"}},
        {"action=getScoreOperLog&username=alice&key=sign'%20UNION%20SELECT%201--", {"0"}},
        {"action=getUserRedFlowerRank&username=%E4%B8%AD%ED%A0%80", {"-333"}},
        {"action=getUserRedFlowerRank&username=%D6%D0%CE%C4", {"-333"}},
        {"action=login&username=%C0%AF%C0%AF&password=%FF", {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string reply = server.Signed(c.query);
        EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), reply), c.accepted.end())
            << reply;
    }
    // Doubled signatures are not a way around the check.
    const std::string t = protocol::MakeStamp(std::time(nullptr));
    const std::string m = protocol::MakeSignature(t, protocol::CurrentSignatureParams());
    EXPECT_EQ(server
                  .Get("/interface/user?t=" + t + "&m=bad&m=" + m + "&t=" + t +
                       "&action=getUserInfo&username=alice")
                  .substr(0, 1),
              "-");
    // Everything is as it was: alice still logs in, the users table still answers.
    EXPECT_EQ(server.Signed("action=login&username=alice&password=" + Pw("secret1")), "1");
    EXPECT_EQ(server.Signed("action=getUserInfo&username=alice").substr(0, 9), "{\"code\":1");
}

TEST_F(AttackTest, NothingIsWrittenWithoutAValidSignature) {
    const auto params = protocol::CurrentSignatureParams();
    const std::string register_ =
        "&action=register&username=mallory&password=" + Pw("secret1") + "&mobile=&from=Vobi";
    const std::string now = protocol::MakeStamp(std::time(nullptr));
    const std::string stale = protocol::MakeStamp(std::time(nullptr) - 3600);
    const std::vector<std::string> unsigned_ = {
        "?x=1" + register_,
        "?t=" + now + "&m=" + register_,
        "?t=" + now + "&m=" + std::string(32, '0') + register_,
        "?t=" + now + "&m=" + protocol::MakeSignature(stale, params) + register_,
        "?t=" + stale + "&m=" + protocol::MakeSignature(stale, params) + register_,  // replayed
        "?t=" + now + "%00&m=" + protocol::MakeSignature(now, params) + register_,
    };
    const QByteArray outbox = server.ReadDataFile(QStringLiteral("sms-outbox.txt"));
    for (const std::string& query : unsigned_) {
        SCOPED_TRACE(query.substr(0, 60));
        const std::string reply = server.Get("/interface/user" + query);
        EXPECT_TRUE(reply == "-111" || reply == "-222") << reply;
        const std::string sms = server.Get("/interface/sms" + query.substr(0, query.find('&', 3)) +
                                           "&action=regCode&mobile=13800000009&app=x");
        EXPECT_TRUE(sms == "-111" || sms == "-222") << sms;
    }
    EXPECT_EQ(server.ReadDataFile(QStringLiteral("sms-outbox.txt")), outbox);
    EXPECT_EQ(server.Signed("action=getUserInfo&username=mallory"), "{\"code\":0}");

    // A captured signed request replayed within the stamp window changes nothing twice.
    const std::string t = protocol::MakeStamp(std::time(nullptr));
    const std::string signedPrefix =
        "/interface/user?t=" + t + "&m=" + protocol::MakeSignature(t, params);
    ASSERT_EQ(server.Get(signedPrefix + register_), "1");
    EXPECT_EQ(server.Get(signedPrefix + register_), "-3");
    const std::string sign = signedPrefix + "&action=operBeiScore&username=mallory&scoreRule=sign";
    EXPECT_EQ(server.Get(sign), "{\"code\":1,\"score\":5}");
    EXPECT_EQ(server.Get(sign), "{\"code\":0}");
}

TEST_F(AttackTest, OversizedAndForeignUploadsLeaveNoFile) {
    ASSERT_EQ(server.Signed("action=register&username=alice&password=" + Pw("secret1") +
                            "&mobile=&from=Vobi"),
              "1");
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(20, 0);
    auto upload = [&](const std::string& user, const std::string& bytes) {
        const httplib::MultipartFormDataItems items = {
            {"userId", bytes, "MyWord.db", "application/octet-stream"}};
        return client.Post(("/Mivo/uploadNewWordFile.do?userId=" + user).c_str(), items);
    };
    const QString uploads = QDir(server.dataDir()).filePath(QStringLiteral("uploads"));
    auto stored = [&] {
        return QDir(uploads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    for (const std::string& user : {std::string("nobody"), std::string("..%2F..%2Fx"),
                                    std::string("alice%00"), std::string("")}) {
        SCOPED_TRACE(user);
        const auto res = upload(user, "words");
        ASSERT_TRUE(res);
        EXPECT_LT(res->status, 500);
        EXPECT_EQ(res->body.find("\"1\""), std::string::npos);
    }
    EXPECT_TRUE(stored().isEmpty()) << stored().join(u' ').toStdString();

    const auto big = upload("alice", std::string(200 * 1024, 'w'));
    if (big) {  // the service may also close the connection before the body is sent
        EXPECT_LT(big->status, 500);
        EXPECT_EQ(big->body.find("\"1\""), std::string::npos);
    }
    EXPECT_FALSE(QFile::exists(uploads + QStringLiteral("/1/MyWord.db")));
    // A body far larger than announced and one that announces gigabytes: no file either.
    const std::string reply = Exchange(
        server.port(),
        "POST /Mivo/uploadNewWordFile.do?userId=alice HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "multipart/form-data; boundary=b\r\nContent-Length: 4000000000\r\n\r\n--b\r\n");
    EXPECT_LT(StatusOf(reply), 500);
    EXPECT_FALSE(QFile::exists(uploads + QStringLiteral("/1/MyWord.db")));
    const auto good = upload("alice", "hard words");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->body, "{\"code\":\"1\"}");
}

TEST_F(AttackTest, SlowBodiesDoNotStopOthers) {
    // Forty clients announce a body (half of them a short one, half an upload) and send it
    // a byte at a time for three seconds, while ordinary requests go on.
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i) {
        const int fd = test::ConnectLoopback(server.port());
        ASSERT_GE(fd, 0);
        const std::string head =
            i % 2 == 0 ? "POST /add.do?phone=1&product=x HTTP/1.1\r\nHost: x\r\nContent-Type: "
                         "application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\n"
                       : "POST /Mivo/uploadNewWordFile.do?userId=alice HTTP/1.1\r\nHost: x\r\n"
                         "Content-Type: multipart/form-data; boundary=b\r\n"
                         "Content-Length: 600000\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (int fd : slow) {
                ::send(fd, "c", 1, MSG_NOSIGNAL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const auto end = Clock::now() + std::chrono::seconds(3);
    int served = 0;
    int failed = 0;
    while (Clock::now() < end) {
        const auto start = Clock::now();
        (Serving(server) && Clock::now() - start < std::chrono::seconds(3) ? served : failed)++;
    }
    done = true;
    trickle.join();
    for (int fd : slow) {
        ::close(fd);
    }
    EXPECT_EQ(failed, 0);
    EXPECT_GT(served, 5);
    EXPECT_TRUE(Serving(server));
}

}  // namespace
}  // namespace vobi
