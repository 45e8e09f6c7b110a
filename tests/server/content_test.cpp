// Synchronisation, reports, feedback, translation, web pages and content files.

#include "account/protocol.h"
#include "server/http_service.h"
#include "tests/server/server_process.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <string_view>

namespace vobi {
namespace {

using test::ServerProcess;

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started());
        ASSERT_EQ(server.Signed("action=register&username=alice&password=" +
                                protocol::ScramblePassword("secret1") + "&mobile=&from=Vobi"),
                  "1");
    }
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(20, 0);
        return client;
    }

    ServerProcess server{{QStringLiteral("--max-upload-bytes"), QStringLiteral("100000")}};
};

TEST_F(ContentTest, SynchronisationStoresProgressAndHardWordsPerUser) {
    const std::string first =
        server.Get("/Mivo/uploadSme.do?userId=alice&bookId=12&smeId=%e4%b8%89%e5%b9%b4%e7%ba%a7");
    ASSERT_EQ(first.substr(0, 20), "{\"code\":\"1\",\"time\":\"");
    EXPECT_EQ(first.back(), '}');
    EXPECT_EQ(server.Get("/Mivo/saveProcess.do?userId=alice&beiUnit=3"), "{\"code\":\"1\"}");
    EXPECT_EQ(server.Get("/Mivo/uploadSme.do?userId=nobody&bookId=12&smeId=x"), "{\"code\":\"0\"}");
    EXPECT_EQ(server.Get("/Mivo/uploadSme.do?userId=alice&bookId=12x&smeId=x"), "{\"code\":\"0\"}");
    EXPECT_EQ(server.Get("/Mivo/saveProcess.do?userId=alice&beiUnit=3;drop"), "{\"code\":\"0\"}");

    auto client = Client();
    const std::string bytes = std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f');
    httplib::MultipartFormDataItems items = {
        {"userId", bytes, "MyWord.db", "application/octet-stream"}};
    auto res = client.Post("/Mivo/uploadNewWordFile.do?userId=alice", items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "{\"code\":\"1\"}");
    const QByteArray stored = server.ReadDataFile("uploads/1/MyWord.db");
    EXPECT_EQ(stored, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));

    // Too large, no file part, unknown user: refused, the stored file stays.
    items = {{"userId", std::string(150000, 'x'), "MyWord.db", "application/octet-stream"}};
    res = client.Post("/Mivo/uploadNewWordFile.do?userId=alice", items);
    ASSERT_TRUE(res);
    EXPECT_NE(res->status, 200);
    items = {{"other", "x", "MyWord.db", "application/octet-stream"}};
    res = client.Post("/Mivo/uploadNewWordFile.do?userId=alice", items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "{\"code\":\"0\"}");
    items = {{"userId", "x", "MyWord.db", "application/octet-stream"}};
    res = client.Post("/Mivo/uploadNewWordFile.do?userId=..%2f..%2fx", items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "{\"code\":\"0\"}");
    EXPECT_EQ(server.ReadDataFile("uploads/1/MyWord.db").size(), stored.size());
}

TEST_F(ContentTest, ServesContentFilesWithTypesAndStreamsLargeOnes) {
    const QString root = server.contentDir();
    QDir().mkpath(root + "/Vobi/Sound/a");
    QDir().mkpath(root + "/Vobi/Update");
    QFile(root + "/Vobi/Sound/a/apple.mp3").open(QIODevice::WriteOnly);
    QByteArray big(6 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7 % 251);
    }
    {
        QFile cab(root + "/Vobi/homepage.cab");
        ASSERT_TRUE(cab.open(QIODevice::WriteOnly));
        cab.write(big);
        QFile version(root + "/Vobi/Update/newversion.htm");
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("version=1.2.0");
    }
    auto client = Client();
    auto res = client.Get("/Vobi/homepage.cab");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/vnd.ms-cab-compressed");
    EXPECT_EQ(res->body.size(), static_cast<std::size_t>(big.size()));
    EXPECT_TRUE(res->body == big.toStdString());
    res = client.Get("/Vobi/Update/newversion.htm");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "version=1.2.0");
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_EQ(client.Get("/Vobi/Sound/a/apple.mp3")->get_header_value("Content-Type"),
              "audio/mpeg");
    for (const char* path : {"/Vobi/Sound/b/banana.mp3", "/Vobi/../../etc/passwd",
                             "/Vobi/%2e%2e/%2e%2e/etc/passwd", "/.hidden", "/Vobi//Update"}) {
        SCOPED_TRACE(path);
        res = client.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
    }
}

TEST_F(ContentTest, ReportsFeedbackAndTranslation) {
    EXPECT_EQ(server.Get("/install.php?p=Vobi&ver=1.0&partner=x&os=Linux&v=abc&hd=1"), "1");
    EXPECT_EQ(server.Get("/online.php?p=Vobi&ver=1.0&partner=x&v=abc&hp=0&load=1"), "1");
    EXPECT_EQ(server.Get("/add.do?content=%e5%a5%bd&phone=123&product=vobi_pc").substr(0, 3),
              "501");
    EXPECT_NE(server.Get("/add.do?content=&phone=123&product=vobi_pc").substr(0, 3), "501");
    EXPECT_NE(server.Get("/add.do?content=" + std::string(21000, 'a') + "&phone=&product=vobi_pc")
                  .substr(0, 3),
              "501");
}

TEST(TranslationTest, AnswersFromTheSampleDictionary) {
    ServerProcess server({}, [](const QString& content) {
        QDir().mkpath(content + "/book");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((content + "/book/word.db").toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE word(Word TEXT, En TEXT, Am TEXT, Meaning TEXT);"
                         "INSERT INTO word VALUES('apple','ˈapəl','ˈæpəl','n. 苹果&n. 苹果树');"
                         "INSERT INTO word VALUES('red','0','rɛd','adj. 红色的');"
                         "INSERT INTO word VALUES('don`t','0','0','不要');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    });
    ASSERT_TRUE(server.started());
    const std::string key =
        "/openapi.do?keyfrom=lantor&key=4613502846&type=data&doctype=xml&version=1.1&q=";
    const std::string apple = server.Get(key + "Apple");
    EXPECT_NE(apple.find("<errorCode>0</errorCode>"), std::string::npos);
    // Query, translation, phonetic, explanations: in this order, as CDATA sections.
    const auto query = apple.find("CDATA[Apple]]");
    const auto translation = apple.find("CDATA[n. 苹果]]");
    const auto phonetic = apple.find("<phonetic><![CDATA[ˈæpəl]]");
    const auto explains = apple.find("<explains>");
    const auto second = apple.find("CDATA[n. 苹果树]]");
    ASSERT_NE(query, std::string::npos);
    EXPECT_LT(query, translation);
    EXPECT_LT(translation, phonetic);
    EXPECT_LT(phonetic, explains);
    EXPECT_LT(explains, second);
    EXPECT_LT(second, apple.find("</explains>"));
    EXPECT_NE(server.Get(key + "don't").find("CDATA[不要]]"), std::string::npos);
    EXPECT_NE(server.Get(key + "red%20apple").find("CDATA[adj. 红色的 n. 苹果]]"),
              std::string::npos);
    EXPECT_NE(server.Get(key + "zzzz").find("<errorCode>30</errorCode>"), std::string::npos);
    EXPECT_EQ(server.Get(key), "no query");
    EXPECT_NE(
        server.Get("/openapi.do?keyfrom=lantor&key=1&q=apple").find("<errorCode>50</errorCode>"),
        std::string::npos);
}

TEST_F(ContentTest, WebPages) {
    auto client = Client();
    auto res = client.Get("/qqLogin.qq");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("<form"), std::string::npos);
    res = client.Post("/qqLogin.qq", "username=alice&password=secret1",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    const std::string location = res->get_header_value("Location");
    EXPECT_EQ(location, "/loginSuccess.do?type=qqlogin&username=alice");
    res = client.Post("/qqLogin.qq", "username=alice&password=wrong",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("qqLoginError"), std::string::npos);

    res = client.Get("/testListPage.exam?username=alice&edition=%e4%b8%89%e5%b9%b4%e7%ba%a7");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("function reChooseExam("), std::string::npos);
    // No such book here: no exams, still the way to the points.
    EXPECT_EQ(res->body.find("name=\"testListItem\""), std::string::npos);
    EXPECT_NE(res->body.find("id=\"noExam\""), std::string::npos);
    EXPECT_NE(res->body.find("id=\"getScoreBtn\""), std::string::npos);

    res = client.Get("/goodsList.goods?username=%3cscript%3ealert(1)%3c/script%3e&score=60");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("<script>alert"), std::string::npos);
    EXPECT_NE(res->body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(res->body.find(">60<"), std::string::npos);

    res = client.Get("/wjx/jq/vobi.aspx");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("<form"), std::string::npos);
    res = client.Post("/wjx/jq/vobi.aspx", "q1=2&q2=study&q3=good",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location").rfind("/wjx/join/complete.aspx?q=", 0), 0u);
}

// Each entry of the route table reaches its own handler: nothing listed falls through to
// the content folder's "not found". The test hooks exist only with --test-admin.
TEST_F(ContentTest, EveryListedRouteAnswers) {
    const auto request = [](httplib::Client& client, const server::VobiServer::Route& route) {
        return std::string_view(route.method) == "POST"
                   ? client.Post(route.pattern, "", "application/x-www-form-urlencoded")
                   : client.Get(route.pattern);
    };
    auto client = Client();
    for (const auto& route : server::VobiServer::Routes()) {
        if (std::string_view(route.pattern) == ".*") {
            continue;  // the content files themselves
        }
        SCOPED_TRACE(std::string(route.method) + " " + route.pattern);
        const auto res = request(client, route);
        ASSERT_TRUE(res);
        EXPECT_NE(res->status, 404);
        EXPECT_NE(res->body, "not found");
    }

    test::TempFolder data;
    QProcess plain;
    plain.start(test::ServerExecutable(), {QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--data-dir"), data.path()});
    QByteArray output;
    while (!output.contains('\n') && plain.waitForReadyRead(5000)) {
        output += plain.readAllStandardOutput();
    }
    const qsizetype at = output.indexOf(':', output.indexOf("listening on"));
    ASSERT_GE(at, 0) << output.constData();
    httplib::Client production("127.0.0.1", output.mid(at + 1).trimmed().toInt());
    for (const auto& route : server::VobiServer::Routes()) {
        if (route.testOnly) {
            SCOPED_TRACE(route.pattern);
            const auto res = request(production, route);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 404);
        }
    }
    EXPECT_EQ(production.Get("/interface/user?action=unknown")->body, "-111");
    plain.terminate();
    plain.waitForFinished(5000);
}

}  // namespace
}  // namespace vobi
