// The service client against a live vobi-server on a loopback port.

#include "account/account_client.h"
#include "account/http_text.h"
#include "account/service_url.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/media/loopback_server.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace vobi {
namespace {

using test::ServerProcess;

const QString& kGeneric = CAccountClient::kGenericMessage;
const QString& kTimeout = CAccountClient::kTimeoutMessage;
const QString& kResolve = CAccountClient::kResolveMessage;

class AccountClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.started()); }
    CAccountClient Client() const { return CAccountClient(server.baseUrl(), server.baseUrl()); }
    QString ErrorFile() const { return AppPath(QStringLiteral("Error.txt")); }

    test::TempAppFolders folders;
    ServerProcess server;
};

TEST_F(AccountClientTest, EveryOperationAgainstTheService) {
    const QString alice = QStringLiteral("alice");
    EXPECT_EQ(Client().Register(alice, QStringLiteral("secret1"), QString(), false), 1);
    CAccountClient again = Client();
    EXPECT_EQ(again.Register(alice, QStringLiteral("secret1"), QString(), false), 0);
    EXPECT_EQ(again.message(), QStringLiteral("用户名已经存在"));
    CAccountClient bad = Client();
    EXPECT_EQ(bad.Register(QStringLiteral("ab"), QStringLiteral("secret1"), QString(), false), 0);
    EXPECT_EQ(bad.message(), QStringLiteral("用户名不合法"));
    EXPECT_EQ(bad.Register(QStringLiteral("admin123"), QStringLiteral("secret1"), QString(), false),
              0);
    EXPECT_EQ(bad.message(), QStringLiteral("包含不允许注册的词语"));

    CAccountClient login = Client();
    EXPECT_EQ(login.Login(alice, QStringLiteral("secret1")), 1);
    EXPECT_TRUE(login.message().isEmpty());
    EXPECT_EQ(login.stamp().size(), 10);
    EXPECT_EQ(login.signature().size(), 24);

    // Passwords with query characters, names with spaces and Chinese characters.
    const QString chinese = QStringLiteral("小明 同学");
    EXPECT_EQ(Client().Register(chinese, QStringLiteral("p&ss%41w#rd+"), QString(), false), 1);
    EXPECT_EQ(Client().Login(chinese, QStringLiteral("p&ss%41w#rd+")), 1);
    EXPECT_EQ(Client().Login(chinese, QStringLiteral("p&ssAw#rd+")), 0);

    CAccountClient score = Client();
    int points = -1;
    EXPECT_EQ(score.OperBeiScore(alice, QStringLiteral("sign"), &points), 1);
    EXPECT_EQ(points, 5);
    EXPECT_EQ(score.OperBeiScore(alice, QStringLiteral("sign"), &points), 1);
    EXPECT_EQ(points, 0);
    EXPECT_EQ(score.OperBeiScore(alice, QStringLiteral("study&name=1-2-3"), &points), 1);
    EXPECT_EQ(points, 10);
    EXPECT_FALSE(score.GetScoreOperLog(alice, QStringLiteral("url")));
    EXPECT_EQ(score.OperBeiScore(alice, QStringLiteral("url_1"), &points), 1);
    EXPECT_TRUE(score.GetScoreOperLog(alice, QStringLiteral("url")));
    EXPECT_TRUE(score.GetScoreRule(alice).contains(QStringLiteral("\"sign\"")));

    UserVobiInfo info;
    EXPECT_EQ(Client().GetUserVobiInfo(alice, info), 1);
    EXPECT_EQ(info.level, 1);
    EXPECT_EQ(info.redFlowerScore, 3);
    EXPECT_EQ(info.rank, 1);
    EXPECT_EQ(info.rankChange, 0);
    EXPECT_EQ(info.score, 35);
    EXPECT_EQ(info.signCount, 1);
    EXPECT_TRUE(info.questionnaireOpen);
    EXPECT_EQ(info.userAmount, 2);

    QStringList ranks;
    Client().GetRedFlowerRank(alice, 1, ranks);
    ASSERT_EQ(ranks.size(), 10);
    EXPECT_EQ(ranks[0], QStringLiteral("alice,3"));
    EXPECT_EQ(ranks[1], QStringLiteral("小明 同学,0"));
    EXPECT_EQ(ranks[2], QString());
    QStringList mine;
    Client().GetUserRedFlowerRank(alice, mine);
    EXPECT_EQ(mine, ranks);

    // Phone binding and password recovery through SMS codes.
    CAccountClient sms = Client();
    const QString code = sms.RegCode(QStringLiteral("13900000002"));
    EXPECT_EQ(code.size(), 6);
    EXPECT_NE(code, QStringLiteral("0"));
    EXPECT_TRUE(server.ReadDataFile("sms-outbox.txt").contains(code.toLatin1()));
    EXPECT_EQ(sms.RegCode(QStringLiteral("13900000002")), QStringLiteral("0"));  // too soon
    EXPECT_EQ(sms.message(), kGeneric);
    EXPECT_EQ(Client().ModifyUserMobile(alice, QStringLiteral("13900000002")), 1);
    QString mobile;
    int balance = -1;
    EXPECT_EQ(Client().GetUserInfo(alice, mobile, balance), 1);
    EXPECT_EQ(mobile, QStringLiteral("13900000002"));
    EXPECT_EQ(balance, 35);
    EXPECT_EQ(Client().ModifyPassword(alice, QStringLiteral("secret1"), QStringLiteral("secret2")),
              1);
    EXPECT_EQ(Client().ModifyPassword(alice, QString(), QStringLiteral("secret3")), 1);  // recovery
    EXPECT_EQ(Client().Login(alice, QStringLiteral("secret3")), 1);
    CAccountClient wrong = Client();
    EXPECT_EQ(wrong.ModifyPassword(alice, QStringLiteral("nope123"), QStringLiteral("secret4")), 0);
    EXPECT_EQ(wrong.message(), QStringLiteral("修改失败"));
}

TEST_F(AccountClientTest, FailedLoginIsRecordedWithoutThePassword) {
    CAccountClient client = Client();
    EXPECT_EQ(client.Login(QStringLiteral("nobody"), QStringLiteral("topsecret")), 0);
    EXPECT_EQ(client.message(), QStringLiteral("用户名或密码错误"));
    const auto section = GetProfileSection(ErrorFile(), QStringLiteral("LoginError"));
    ASSERT_EQ(section.size(), 1);
    const QString key = section[0].first;
    EXPECT_TRUE(key.startsWith(server.baseUrl() + QStringLiteral("/interface/user?t%3d")))
        << key.toStdString();
    EXPECT_TRUE(key.contains(QStringLiteral("&action%3dlogin&username%3dnobody")));
    EXPECT_FALSE(key.contains(QStringLiteral("password")));
    EXPECT_FALSE(key.contains(QStringLiteral("topsecret")));
    EXPECT_EQ(section[0].second, QStringLiteral("0"));
}

struct StatusCase {
    const char* reply;
    const char* registerMessage;
    const char* loginMessage;
    const char* passwordMessage;
    const char* mobileMessage;
};

TEST_F(AccountClientTest, StatusRepliesTable) {
    const char* generic = "无法连接服务器或网络异常。";
    const StatusCase cases[] = {
        {"", generic, generic, generic, generic},
        {"1", "", "", "", ""},
        {"-111", generic, generic, generic, generic},
        {"-222", generic, generic, generic, generic},
        {"-333", generic, generic, generic, generic},
        {"0", "注册失败", "用户名或密码错误", "修改失败", "修改失败"},
        {"-1", "用户名不合法", "", "", "旧密码不正确"},
        {"-2", "包含不允许注册的词语", "", "", ""},
        {"-3", "用户名已经存在", "", "", ""},
        // Not a reply of the service (an error page, a garbled body).
        {"banana", generic, generic, generic, generic},
    };
    const QString name = QStringLiteral("alice");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        for (const char* action : {"register", "login", "modifyPassword", "modifyUserMobile"}) {
            ASSERT_TRUE(server.SetReply("/interface/user", action, c.reply));
        }
        const int expected = std::string(c.reply) == "1" ? 1 : 0;
        CAccountClient client = Client();
        EXPECT_EQ(
            client.Register(name, QStringLiteral("pw1234"), QStringLiteral("13800000000"), true),
            expected);
        EXPECT_EQ(client.message(), QString::fromUtf8(c.registerMessage));
        EXPECT_EQ(client.Login(name, QStringLiteral("pw1234")), expected);
        EXPECT_EQ(client.message(), QString::fromUtf8(c.loginMessage));
        EXPECT_EQ(client.ModifyPassword(name, QStringLiteral("a"), QStringLiteral("b")), expected);
        EXPECT_EQ(client.message(), QString::fromUtf8(c.passwordMessage));
        EXPECT_EQ(client.ModifyUserMobile(name, QStringLiteral("13800000000")), expected);
        EXPECT_EQ(client.message(), QString::fromUtf8(c.mobileMessage));
    }
}

TEST_F(AccountClientTest, ObjectRepliesTable) {
    struct Case {
        const char* reply;
        int result;
        int points;
        QString message;
    } scoreCases[] = {
        {"{\"code\":0}", 1, 0, {}},
        {"{\"code\":1,\"score\":5}", 1, 5, {}},
        {"{\"code\":1}", 1, 0, {}},
        {"{\"code\":1,\"score\":x}", 1, 0, {}},
        {"-222", 0, 0, kGeneric},
        {"", 0, 0, kGeneric},
        {"0", 0, 0, QStringLiteral("修改失败")},
        {"-1", 0, 0, QStringLiteral("旧密码不正确")},
        {"{\"code\":7}", 0, 0, kGeneric},
        {"{\"code\"", 0, 0, kGeneric},
    };
    for (const auto& c : scoreCases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(server.SetReply("/interface/user", "operBeiScore", c.reply));
        CAccountClient client = Client();
        int points = -1;
        EXPECT_EQ(client.OperBeiScore(QStringLiteral("alice"), QStringLiteral("sign"), &points),
                  c.result);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(client.message(), c.message);
    }

    // User data: keys cut by offsets; missing keys give empty texts and zeros.
    ASSERT_TRUE(server.SetReply("/interface/user", "getUserInfo",
                                "{\"code\":1,\"score\":12,\"signCount\":1}"));
    QString mobile = QStringLiteral("x");
    int points = -1;
    CAccountClient info = Client();
    EXPECT_EQ(info.GetUserInfo(QStringLiteral("alice"), mobile, points), 1);
    EXPECT_EQ(mobile, QString());
    EXPECT_EQ(points, 12);
    for (const auto& [reply, message] : std::vector<std::pair<const char*, QString>>{
             {"{\"code\":0}", kGeneric}, {"garbage", kGeneric}, {"", kGeneric}}) {
        SCOPED_TRACE(reply);
        ASSERT_TRUE(server.SetReply("/interface/user", "getUserInfo", reply));
        EXPECT_EQ(info.GetUserInfo(QStringLiteral("alice"), mobile, points), 0);
        EXPECT_EQ(info.message(), message);
    }

    ASSERT_TRUE(
        server.SetReply("/interface/user", "getUserVobiInfo",
                        "{\"code\":1,\"level\":7,\"redFlowerScore\":70,\"redFlowerScoreRank\":"
                        "3,\"redFlowerScoreRankChange\":-2,\"score\":9,\"signCount\":4,"
                        "\"levelInvestTime\":1700000000,\"userAmount\":200}"));
    UserVobiInfo vobi;
    EXPECT_EQ(info.GetUserVobiInfo(QStringLiteral("alice"), vobi), 1);
    EXPECT_EQ(vobi.level, 7);
    EXPECT_EQ(vobi.redFlowerScore, 70);
    EXPECT_EQ(vobi.rank, 3);
    EXPECT_EQ(vobi.rankChange, -2);
    EXPECT_EQ(vobi.score, 9);
    EXPECT_EQ(vobi.signCount, 4);
    EXPECT_FALSE(vobi.questionnaireOpen);
    EXPECT_EQ(vobi.userAmount, 200);
    ASSERT_TRUE(server.SetReply("/interface/user", "getUserVobiInfo",
                                "{\"code\":1,\"levelInvestTime\":0,\"userAmount\":5}"));
    UserVobiInfo sparse;
    EXPECT_EQ(info.GetUserVobiInfo(QStringLiteral("alice"), sparse), 1);
    EXPECT_TRUE(sparse.questionnaireOpen);
    EXPECT_EQ(sparse.level, 0);
    EXPECT_EQ(sparse.userAmount, 5);
    ASSERT_TRUE(server.SetReply("/interface/user", "getUserVobiInfo", "{\"code\":0}"));
    EXPECT_EQ(info.GetUserVobiInfo(QStringLiteral("alice"), sparse), 0);
    EXPECT_EQ(info.message(), kGeneric);
}

TEST_F(AccountClientTest, RankListsCodesAndRecords) {
    struct Case {
        const char* reply;
        QStringList items;
        QString message;
    } cases[] = {
        {"1,a|2,b|3,c|4,d|5,e|6,f|7,g|8,h|9,i|10,j|",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         {}},
        {"1,a|", {"a", "", "", "", "", "", "", "", "", ""}, {}},
        {"1,a", {"", "", "", "", "", "", "", "", "", ""}, {}},
        {"0", {"", "", "", "", "", "", "", "", "", ""}, {}},
        {"", {}, kGeneric},
        {"-333", {}, kGeneric},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(server.SetReply("/interface/user", "getRedFlowerRank", c.reply));
        ASSERT_TRUE(server.SetReply("/interface/user", "getUserRedFlowerRank", c.reply));
        CAccountClient client = Client();
        QStringList items = {QStringLiteral("kept")};
        client.GetRedFlowerRank(QStringLiteral("alice"), 0, items);
        EXPECT_EQ(items, QStringList{QStringLiteral("kept")} + c.items);
        EXPECT_EQ(client.message(), c.message);
        QStringList mine;
        client.GetUserRedFlowerRank(QStringLiteral("alice"), mine);
        EXPECT_EQ(mine, c.items);
    }

    for (const auto& [reply, code, message] :
         std::vector<std::tuple<const char*, QString, QString>>{
             {"123456", QStringLiteral("123456"), {}},
             {"12345", QStringLiteral("0"), kGeneric},
             {"<html>", QStringLiteral("0"), kGeneric},
             {"0", QStringLiteral("0"), kGeneric}}) {
        SCOPED_TRACE(reply);
        ASSERT_TRUE(server.SetReply("/interface/sms", "regCode", reply));
        CAccountClient client = Client();
        EXPECT_EQ(client.RegCode(QStringLiteral("13800000000")), code);
        EXPECT_EQ(client.message(), message);
    }

    ASSERT_TRUE(server.SetReply("/interface/user", "getScoreOperLog", "-333"));
    CAccountClient records = Client();
    EXPECT_FALSE(records.GetScoreOperLog(QStringLiteral("alice"), QStringLiteral("url")));
    EXPECT_EQ(records.message(), QString());
    EXPECT_EQ(
        records.ModifyPassword(QStringLiteral("alice"), QStringLiteral("a"), QStringLiteral("b")),
        0);
    // The rule list keeps the last message unless it fails on the network.
    for (const char* reply : {"", "-111", "-222", "-333", "0"}) {
        ASSERT_TRUE(server.SetReply("/interface/user", "getScoreRule", reply));
        EXPECT_EQ(records.GetScoreRule(QStringLiteral("alice")), QString()) << reply;
        EXPECT_EQ(records.message(), QStringLiteral("修改失败"));
    }
    ASSERT_TRUE(server.SetReply("/interface/user", "getScoreRule", "rules"));
    EXPECT_EQ(records.GetScoreRule(QStringLiteral("alice")), QStringLiteral("rules"));
}

TEST_F(AccountClientTest, TimeOutUnresolvedHostAndRefusedConnection) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(FetchText(server.baseUrl() + QStringLiteral("/__test/slow?ms=3000"), 1000).failure,
              HttpFailure::Timeout);
    EXPECT_LT(timer.elapsed(), 2900);
    EXPECT_EQ(GetProfileString(ErrorFile(), QStringLiteral("UrlError"), QStringLiteral("2Error")),
              QStringLiteral("12002"));

    EXPECT_EQ(FetchText(QStringLiteral("http://no-such-host.invalid/x"), 2000).failure,
              HttpFailure::NameNotResolved);
    EXPECT_EQ(GetProfileString(ErrorFile(), QStringLiteral("UrlError"), QStringLiteral("2Error")),
              QStringLiteral("12007"));
    CAccountClient unresolved(QStringLiteral("http://no-such-host.invalid"),
                              QStringLiteral("http://no-such-host.invalid"));
    EXPECT_EQ(unresolved.Login(QStringLiteral("alice"), QStringLiteral("pw")), 0);
    EXPECT_EQ(unresolved.message(), kResolve);
    EXPECT_EQ(
        GetProfileString(ErrorFile(), QStringLiteral("LoginError"),
                         QStringLiteral("http://no-such-host.invalid/interface/user?t%3d") +
                             unresolved.stamp() + QStringLiteral("&m%3d") + unresolved.signature() +
                             QStringLiteral("&action%3dlogin&username%3dalice")),
        QStringLiteral("12007"));
    EXPECT_FALSE(unresolved.GetScoreOperLog(QStringLiteral("alice"), QStringLiteral("url")));
    EXPECT_EQ(unresolved.message(), kResolve);

    // A port where nothing listens: an empty reply and the generic message.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    const HttpTextResult nothing = FetchText(closed, 2000);
    EXPECT_EQ(nothing.failure, HttpFailure::Unreachable);
    EXPECT_EQ(RecordText(nothing), QString());
    EXPECT_EQ(GetProfileString(ErrorFile(), QStringLiteral("UrlError"), QStringLiteral("2Error")),
              QStringLiteral("12029"));
    CAccountClient refused(closed, closed);
    EXPECT_EQ(refused.Login(QStringLiteral("alice"), QStringLiteral("pw")), 0);
    EXPECT_EQ(refused.message(), kGeneric);
    EXPECT_EQ(refused.RegCode(QStringLiteral("13800000000")), QStringLiteral("0"));
    EXPECT_EQ(refused.message(), kGeneric);

    // A status other than 2xx is no reply; its page is kept for the records.
    const HttpTextResult missing = FetchText(server.baseUrl() + QStringLiteral("/missing"), 2000);
    EXPECT_EQ(missing.failure, HttpFailure::HttpStatus);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(RecordText(missing), QStringLiteral("not found"));
}

TEST_F(AccountClientTest, KeptConnectionClosedByTheServiceIsReplaced) {
    const QString url = server.baseUrl() + QStringLiteral("/interface/user?action=getScoreRule");
    ASSERT_TRUE(FetchText(url, 2000).body.startsWith(QStringLiteral("{\"code\":1")));
    QThread::msleep(2600);  // longer than the service keeps an idle connection
    const HttpTextResult again = FetchText(url, 2000);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(again.body.startsWith(QStringLiteral("{\"code\":1")));
}

// A faulty service: replies that trickle, never end or are far too long.
TEST(FaultyServiceTextTest, EveryRequestEndsWithinItsTimeAndSize) {
    test::TempAppFolders folders;
    test::LoopbackServer server;
    auto& s = server.server();
    // 4 bytes a second, for ever: above any stall limit.
    s.Get("/interface/user", [&server](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("text/html", [&server](size_t, httplib::DataSink& sink) {
            if (server.stopping()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return sink.write("1111", 4);
        });
    });
    // 50 MB, as fast as it goes.
    s.Get("/huge", [&server](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(
            50 * 1024 * 1024, "text/html", [&server](size_t, size_t, httplib::DataSink& sink) {
                const std::string block(64 * 1024, '1');
                return !server.stopping() && sink.write(block.data(), block.size());
            });
    });
    server.Start();

    QElapsedTimer timer;
    timer.start();
    const HttpTextResult trickle = FetchText(server.url("/interface/user"), 2000);
    EXPECT_EQ(trickle.failure, HttpFailure::Timeout);
    EXPECT_EQ(RecordText(trickle), QStringLiteral("12002"));
    EXPECT_LT(timer.elapsed(), 4000);

    timer.restart();
    const HttpTextResult huge = FetchText(server.url("/huge"), 20000);
    EXPECT_EQ(huge.failure, HttpFailure::BodyTooLong);
    EXPECT_EQ(huge.body, QString());
    EXPECT_LT(timer.elapsed(), 10000);

    // An account operation ends at its 20 s and tells the user why.
    timer.restart();
    CAccountClient client(server.url(QString()), server.url(QString()));
    EXPECT_EQ(client.ModifyPassword(QStringLiteral("amy"), {}, QStringLiteral("secret1")), 0);
    EXPECT_EQ(client.message(), kTimeout);
    EXPECT_LT(timer.elapsed(), 23000);
    std::printf("trickling reply ended after %lld ms\n", static_cast<long long>(timer.elapsed()));
}

TEST(ServiceUrlTest, DefaultEnvironmentAndOverride) {
    qunsetenv("VOBI_SERVICE_URL");
    SetServiceUrlOverride(QString());
    EXPECT_EQ(ServiceBaseUrl(ServiceKind::Account), QStringLiteral("http://127.0.0.1:28080"));
    SetServiceBaseUrl(ServiceKind::Translation, QStringLiteral("http://translate.example:81/"));
    EXPECT_EQ(ServiceBaseUrl(ServiceKind::Translation),
              QStringLiteral("http://translate.example:81"));
    qputenv("VOBI_SERVICE_URL", "http://127.0.0.1:9999/");
    EXPECT_EQ(ServiceBaseUrl(ServiceKind::Translation), QStringLiteral("http://127.0.0.1:9999"));
    SetServiceUrlOverride(QStringLiteral("http://10.0.0.1:1234"));
    EXPECT_EQ(ServiceBaseUrl(ServiceKind::Sms), QStringLiteral("http://10.0.0.1:1234"));
    SetServiceUrlOverride(QString());
    qunsetenv("VOBI_SERVICE_URL");
    SetServiceBaseUrl(ServiceKind::Translation, QString());
    EXPECT_EQ(ServiceBaseUrl(ServiceKind::Translation), QStringLiteral("http://127.0.0.1:28080"));
    EXPECT_EQ(ServiceUrlFromArguments({"vobi", "--service-url", "http://h:1/"}), "http://h:1");
    EXPECT_EQ(ServiceUrlFromArguments({"vobi", "--service-url=http://h:2"}), "http://h:2");
    EXPECT_EQ(ServiceUrlFromArguments({"vobi", "--service-url"}), QString());
}

}  // namespace
}  // namespace vobi
