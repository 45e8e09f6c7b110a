// The account and SMS actions of vobi-server, driven over HTTP.

#include "account/protocol.h"
#include "tests/server/server_process.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

namespace vobi {
namespace {

using test::ServerProcess;

// Starts real server processes and compares their HTTP replies, stored files and exit codes with
// exact expected values, so changed reply text fails here. The fixture gives each of its tests a
// new server with temporary data. Its helpers build a query, hand it to Signed, which adds the
// stamp and signature, and return the raw body. Within a test the order counts: later lines rely
// on the accounts, points, codes and clock shifts left by earlier ones. The tests at the end run
// the executable by itself, or start two servers in turn on one data folder.
std::string Pw(const std::string& password) {
    // Scrambling comes before escaping, because the escaping only belongs to the URL. Login
    // refuses a password that was not scrambled.
    return protocol::EscapeQueryBytes(protocol::ScramblePassword(password), true, 1 << 20);
}

// Escapes the raw bytes of a name, so quotes, percent signs, slashes or non-ASCII text stay inside
// one query value and reach the server as name data.
std::string Name(const std::string& name) {
    return protocol::EscapeQueryBytes(name);
}

// Keeps one running server for the length of a test. The helpers return the reply unparsed, so a
// test can compare the whole text.
class ServiceTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so no request goes out
    // to port 0.
    void SetUp() override { ASSERT_TRUE(server.started()) << "vobi-server did not start"; }

    // The phone number goes into the query unescaped, so pass plain characters only. The default
    // sends an empty value, which registers an account without a phone.
    std::string Register(const std::string& name, const std::string& password,
                         const std::string& mobile = "") {
        return server.Signed("action=register&username=" + Name(name) +
                             "&password=" + Pw(password) + "&mobile=" + mobile + "&from=Vobi");
    }
    std::string Login(const std::string& name, const std::string& password) {
        return server.Signed("action=login&username=" + Name(name) + "&password=" + Pw(password));
    }
    // The rule is appended as it is, so a caller can add parameters behind it: "study&name=3-1-1"
    // becomes scoreRule=study and name=3-1-1.
    std::string Score(const std::string& name, const std::string& rule) {
        return server.Signed("action=operBeiScore&username=" + Name(name) + "&scoreRule=" + rule);
    }
    std::string Info(const std::string& name) {
        return server.Signed("action=getUserVobiInfo&username=" + Name(name));
    }
    // The integer after "key": in an object reply.
    static long long Field(const std::string& reply, const std::string& key) {
        // Both quotes and the colon are part of the search, so "score" does not match inside
        // "redFlowerScore", nor "redFlowerScoreRank" inside "redFlowerScoreRankChange".
        const auto at = reply.find("\"" + key + "\":");
        // The 3 skips two quotes and the colon: for "score" the number starts 5 + 3 = 8 characters
        // after the match. An absent key gives -999999, a value no test expects. The value must be
        // a bare number, since stoll throws on a quoted one.
        return at == std::string::npos ? -999999 : std::stoll(reply.substr(at + key.size() + 3));
    }

    ServerProcess server;
};

TEST_F(ServiceTest, RefusesMissingWrongAndStaleSignatures) {
    // With alice registered, a refusal below comes from the signature and not from an unknown
    // account.
    ASSERT_EQ(Register("alice", "secret1"), "1");
    const std::string t = protocol::MakeStamp(std::time(nullptr));
    const auto params = protocol::CurrentSignatureParams();
    // The stamps lie 1000 seconds before and after the present, so the test needs the server to
    // accept less than that in both directions.
    const std::string stale = protocol::MakeStamp(std::time(nullptr) - 1000);
    const std::string future = protocol::MakeStamp(std::time(nullptr) + 1000);
    const std::string query = "&action=getUserInfo&username=alice";
    // A missing or wrong signature gives -111. The stamp "abc" is signed correctly and still gives
    // -111, as it is no time at all. The last two rows are signed correctly too, but their time is
    // off, which gives -222.
    struct Case {
        std::string prefix;
        std::string expected;
    } cases[] = {
        {"?action=getUserInfo&username=alice", "-111"},
        {"?action=unknown&username=alice", "-111"},  // unknown actions are checked first too
        {"?t=" + t + "&m=" + query, "-111"},
        {"?t=" + t + "&m=000000000000000000000000" + query, "-111"},
        {"?t=abc&m=" + protocol::MakeSignature("abc", params) + query, "-111"},
        {"?t=" + stale + "&m=" + protocol::MakeSignature(stale, params) + query, "-222"},
        {"?t=" + future + "&m=" + protocol::MakeSignature(future, params) + query, "-222"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Get sends the query untouched. Signed would add a valid stamp and signature and spoil
        // the cases.
        EXPECT_EQ(server.Get("/interface/user" + c.prefix), c.expected);
    }
    // The SMS service checks the same way.
    EXPECT_EQ(server.Get("/interface/sms?action=regCode&mobile=13800000000"), "-111");
    // A good signature passes; the rule list needs none (the program sends it empty).
    EXPECT_EQ(server.Signed("action=getUserInfo&username=alice").substr(0, 9), "{\"code\":1");
    EXPECT_NE(server.Get("/interface/user?t=&m=&action=getScoreRule&username=alice&key=")
                  .find("\"sign\""),
              std::string::npos);
}

TEST_F(ServiceTest, RegistersLogsInAndStoresOnlyASlowHash) {
    EXPECT_EQ(Register("alice", "secret-pass"), "1");
    EXPECT_EQ(Register("alice", "other-pass"), "-3");
    // Names are compared without regard to case, so ALICE counts as taken once alice exists.
    EXPECT_EQ(Register("ALICE", "other-pass"), "-3");
    EXPECT_EQ(Login("alice", "secret-pass"), "1");
    EXPECT_EQ(Login("alice", "secret-pass"), "1");  // the remembered verification
    // Unlike the name, the password is case-sensitive. Coming after two good logins, this also
    // shows that a remembered verification does not let a different password in.
    EXPECT_EQ(Login("alice", "Secret-pass"), "0");
    EXPECT_EQ(Login("nobody", "secret-pass"), "0");
    // Not scrambled: refused.
    EXPECT_EQ(server.Signed("action=login&username=alice&password=secret-pass"), "0");

    // SQLite's write-ahead log can hold committed rows that are not yet in the main file, so both
    // are searched.
    const QByteArray db =
        server.ReadDataFile("vobi-server.db") + server.ReadDataFile("vobi-server.db-wal");
    EXPECT_FALSE(db.contains("secret-pass"));
    // Finding the hash marker also proves that the bytes read include the stored account. Without
    // it, the search for the plain password could pass on empty data.
    EXPECT_TRUE(db.contains("pbkdf2_sha256$"));
    const QByteArray log = server.ReadDataFile("vobi-server.log");
    EXPECT_FALSE(log.contains("secret-pass"));
    // Not even a scrambled password may be logged, so the parameter name itself must be absent.
    // The next check shows that the login did reach the log.
    EXPECT_FALSE(log.contains("password="));
    EXPECT_TRUE(log.contains("action=login username=alice"));
}

TEST_F(ServiceTest, RegistrationNameTable) {
    // A malformed name gives -1 and the reserved one -2. Length is tried at both edges: 2
    // characters fail, 3 and 15 pass, 16 fail. The control-character name is written as two
    // literals because "\x01c" would be read as one longer hex escape.
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"ab", "-1"},
        {"abc", "1"},
        {"abcdefghijklmno", "1"},
        {"abcdefghijklmnop", "-1"},
        {"小明同学", "1"},
        {"O'Brien", "1"},
        {"x' OR '1'='1", "-1"},
        {"a;DROP TABLE", "-1"},
        {"../../etc", "-1"},
        {"a/b", "-1"},
        {"a\\b", "-1"},
        {"[section]", "-1"},
        {"a,b,c", "-1"},
        {"a|b|c", "-1"},
        {"a%b", "-1"},
        {" abc", "-1"},
        {"ab\x01"
         "c",
         "-1"},
        {"superadmin", "-2"},
        {"\xff\xfe\xfd", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Register(c.name, "password1"), c.expected);
    }
    // Logging in shows that a name with an apostrophe is stored and found again unchanged, and the
    // next line does the same for a non-ASCII name.
    EXPECT_EQ(Login("O'Brien", "password1"), "1");
    EXPECT_EQ(Login("小明同学", "password1"), "1");
    // Bad password shapes and phone numbers.
    EXPECT_EQ(server.Signed("action=register&username=bob12&password=&mobile=&from=Vobi"), "0");
    // "12345" is too short, and "1380000000x" has the right length of 11 but ends in a letter.
    // Both refusals must leave bob12 free, or the last registration would answer -3 instead of 1.
    EXPECT_EQ(Register("bob12", "password1", "12345"), "0");
    EXPECT_EQ(Register("bob12", "password1", "1380000000x"), "0");
    EXPECT_EQ(Register("bob12", "password1", "13800000000"), "1");
}

TEST_F(ServiceTest, SignInOncePerDay) {
    ASSERT_EQ(Register("alice", "secret1"), "1");
    EXPECT_EQ(Score("alice", "sign"), "{\"code\":1,\"score\":5}");
    EXPECT_EQ(Score("alice", "sign"), "{\"code\":0}");
    // 86400 seconds is one full day, so the shifted clock shows the next date whatever the time of
    // the run.
    ASSERT_TRUE(server.ShiftClock(86400));
    EXPECT_EQ(Score("alice", "sign"), "{\"code\":1,\"score\":5}");
    const std::string info = Info("alice");
    // Two granted sign-ins at 5 points make 10. The refused one in between must change neither the
    // count nor the score.
    EXPECT_EQ(Field(info, "signCount"), 2);
    EXPECT_EQ(Field(info, "score"), 10);
    // An unknown user gives -1, and an unknown rule for a known user gives -2.
    EXPECT_EQ(Score("nobody", "sign"), "{\"code\":-1}");
    EXPECT_EQ(Score("alice", "lottery"), "{\"code\":-2}");
}

TEST_F(ServiceTest, StudyAndTestRewardsOncePerUnit) {
    ASSERT_EQ(Register("alice", "secret1"), "1");
    EXPECT_EQ(Score("alice", "study&name=3-1-1"), "{\"code\":1,\"score\":10}");
    EXPECT_EQ(Score("alice", "study&name=3-1-1"), "{\"code\":0}");
    EXPECT_EQ(Score("alice", "study&name=3-1-2"), "{\"code\":1,\"score\":10}");
    // Study and test rewards are recorded apart, so unit 3-1-1 pays once for each.
    EXPECT_EQ(Score("alice", "test&name=3-1-1"), "{\"code\":1,\"score\":10}");
    EXPECT_EQ(Score("alice", "test&name=3-1-1"), "{\"code\":0}");
    // A unit name needs three numeric parts. Two parts, a letter in the last part or no name at
    // all are treated like an unknown rule.
    EXPECT_EQ(Score("alice", "study&name=3-1"), "{\"code\":-2}");
    EXPECT_EQ(Score("alice", "study&name=3-1-x"), "{\"code\":-2}");
    EXPECT_EQ(Score("alice", "study"), "{\"code\":-2}");
    // A day later the units stay rewarded.
    ASSERT_TRUE(server.ShiftClock(86400));
    EXPECT_EQ(Score("alice", "study&name=3-1-1"), "{\"code\":0}");
    const std::string info = Info("alice");
    // Three rewards were granted: study 3-1-1, study 3-1-2 and test 3-1-1. At 10 points and 2 red
    // flowers each, that makes 30 and 6.
    EXPECT_EQ(Field(info, "score"), 30);
    EXPECT_EQ(Field(info, "redFlowerScore"), 6);
    // Missions: first-time and repeat rewards, the record search.
    EXPECT_EQ(server.Signed("action=getScoreOperLog&username=alice&key=url"), "0");
    EXPECT_EQ(Score("alice", "url_1"), "{\"code\":1,\"score\":20}");
    EXPECT_EQ(Score("alice", "url_1"), "{\"code\":0}");
    EXPECT_NE(server.Signed("action=getScoreOperLog&username=alice&key=url").find("url"),
              std::string::npos);
    EXPECT_EQ(Score("alice", "url_2"), "{\"code\":1,\"score\":2}");
    EXPECT_EQ(Score("alice", "app2_1"), "{\"code\":1,\"score\":30}");
    // The record of app2_1 must not be found under app1, so the search tells the two missions
    // apart.
    EXPECT_EQ(server.Signed("action=getScoreOperLog&username=alice&key=app1"), "0");
    EXPECT_EQ(Score("alice", "phone"), "{\"code\":0}");  // no phone bound
}

TEST_F(ServiceTest, RanksAndRankChanges) {
    for (const char* name : {"anna", "bert", "carl"}) {
        ASSERT_EQ(Register(name, "secret1"), "1");
    }
    // One unit gives anna 2 red flowers. The other two stay level at 0, with bert expected ahead
    // of carl.
    ASSERT_EQ(Score("anna", "study&name=1-1-1"), "{\"code\":1,\"score\":10}");
    // The first look of the day fixes the day's baseline: anna 1, bert 2, carl 3.
    std::string bert = Info("bert");
    EXPECT_EQ(Field(bert, "redFlowerScoreRank"), 2);
    EXPECT_EQ(Field(bert, "redFlowerScoreRankChange"), 0);
    EXPECT_EQ(Field(bert, "userAmount"), 3);
    EXPECT_EQ(Field(Info("anna"), "level"), 1);
    // Two units give carl 4 red flowers, enough to pass anna's 2.
    for (const char* unit : {"1-1-1", "1-1-2"}) {
        ASSERT_EQ(Score("carl", std::string("study&name=") + unit), "{\"code\":1,\"score\":10}");
    }
    const std::string carl = Info("carl");
    EXPECT_EQ(Field(carl, "redFlowerScoreRank"), 1);
    // The change is the rank in the day's baseline minus the present rank, so a climb is positive:
    // carl has 3 - 1 = 2, and bert below has 2 - 3 = -1.
    EXPECT_EQ(Field(carl, "redFlowerScoreRankChange"), 2);
    bert = Info("bert");
    EXPECT_EQ(Field(bert, "redFlowerScoreRank"), 3);
    EXPECT_EQ(Field(bert, "redFlowerScoreRankChange"), -1);

    // The list has ten items of the form rank,name,flowers, each closed by a bar. Ranks nobody
    // holds keep their number and an empty name.
    EXPECT_EQ(server.Signed("action=getRedFlowerRank&username=bert&refresh=1"),
              "1,carl,4|2,anna,2|3,bert,0|4,|5,|6,|7,|8,|9,|10,|");
    // The cached list follows only on refresh.
    ASSERT_EQ(Score("bert", "study&name=1-1-1"), "{\"code\":1,\"score\":10}");
    ASSERT_EQ(Score("bert", "study&name=1-1-2"), "{\"code\":1,\"score\":10}");
    ASSERT_EQ(Score("bert", "study&name=1-1-3"), "{\"code\":1,\"score\":10}");
    // Three units give bert 6 red flowers, yet with refresh=0 he is still listed with 0. The same
    // request with refresh=1 puts him first.
    EXPECT_EQ(server.Signed("action=getRedFlowerRank&username=bert&refresh=0"),
              "1,carl,4|2,anna,2|3,bert,0|4,|5,|6,|7,|8,|9,|10,|");
    EXPECT_EQ(server.Signed("action=getRedFlowerRank&username=bert&refresh=1"),
              "1,bert,6|2,carl,4|3,anna,2|4,|5,|6,|7,|8,|9,|10,|");
    EXPECT_EQ(server.Signed("action=getUserRedFlowerRank&username=anna"),
              "1,bert,6|2,carl,4|3,anna,2|4,|5,|6,|7,|8,|9,|10,|");
    EXPECT_EQ(server.Signed("action=getUserRedFlowerRank&username=nobody"), "-333");
    // The next day starts from the new order.
    ASSERT_TRUE(server.ShiftClock(86400));
    // This is the first look after the date change, so it takes a new baseline with bert at rank
    // 1. Measured against the old one, the change would be 2 - 1 = 1.
    EXPECT_EQ(Field(Info("bert"), "redFlowerScoreRankChange"), 0);
}

TEST_F(ServiceTest, ConcurrentSignInsAreCountedOnce) {
    ASSERT_EQ(Register("alice", "secret1"), "1");
    // The counters are written from several threads at once, hence atomics. They are captured by
    // reference, so the threads must be joined before the counters are read or go out of scope.
    std::atomic<int> granted{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            const std::string reply = Score("alice", "sign");
            // A reply that matches neither text is not counted, so an error or an empty body shows
            // up as a sum below 16.
            if (reply == "{\"code\":1,\"score\":5}") {
                ++granted;
            } else if (reply == "{\"code\":0}") {
                ++refused;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(refused, 15);
    const std::string info = Info("alice");
    // The stored figures are checked as well, since the replies could look right while the points
    // had been added twice.
    EXPECT_EQ(Field(info, "signCount"), 1);
    EXPECT_EQ(Field(info, "score"), 5);
}

TEST_F(ServiceTest, RecoveryAndPhoneChangeNeedARecentCode) {
    ASSERT_EQ(Register("alice", "secret1", "13800000001"), "1");
    // An empty old password turns the change into a recovery. The request carries no code itself;
    // what counts is that one was sent to the account's phone.
    const auto recover = [&](const std::string& password) {
        return server.Signed("action=modifyPassword&username=alice&oldpassword=&newpassword=" +
                             Pw(password));
    };
    EXPECT_EQ(recover("newpass1"), "0");
    const std::string code =
        server.Signed("action=regCode&mobile=13800000001&app=x", "/interface/sms");
    // Here the reply to regCode is the six-character code itself, which lets the test look for it
    // in the outbox and the log.
    ASSERT_EQ(code.size(), 6u);
    // The outbox holds the phone, a tab and the code. The server log must not show the code.
    EXPECT_TRUE(server.ReadDataFile("sms-outbox.txt").contains(("13800000001\t" + code).c_str()));
    EXPECT_FALSE(server.ReadDataFile("vobi-server.log").contains(code.c_str()));
    EXPECT_EQ(recover("newpass1"), "1");
    EXPECT_EQ(recover("again123"), "0");  // one recovery per code
    EXPECT_EQ(Login("alice", "newpass1"), "1");
    EXPECT_EQ(Login("alice", "secret1"), "0");
    // With the old password no code is needed; a wrong one is refused.
    EXPECT_EQ(server.Signed("action=modifyPassword&username=alice&oldpassword=" + Pw("wrong1") +
                            "&newpassword=" + Pw("x12345")),
              "0");
    // This change succeeds although the code was already used up, because the old password is
    // given.
    EXPECT_EQ(server.Signed("action=modifyPassword&username=alice&oldpassword=" + Pw("newpass1") +
                            "&newpassword=" + Pw("third33")),
              "1");
    ASSERT_TRUE(server.ShiftClock(601));
    EXPECT_EQ(recover("late1234"), "0");
    EXPECT_TRUE(server.ReadDataFile("vobi-server.log").contains("refused: password recovery"));

    // A phone change needs a code sent to the new phone.
    EXPECT_EQ(server.Signed("action=modifyUserMobile&username=alice&mobile=13900000002"), "0");
    ASSERT_EQ(server.Signed("action=regCode&mobile=13900000002&app=x", "/interface/sms").size(),
              6u);
    EXPECT_EQ(server.Signed("action=modifyUserMobile&username=alice&mobile=13900000002"), "1");
    // The same request again is refused: one code allows one phone change.
    EXPECT_EQ(server.Signed("action=modifyUserMobile&username=alice&mobile=13900000002"), "0");
    EXPECT_NE(server.Signed("action=getUserInfo&username=alice").find("\"mobile\":\"13900000002\""),
              std::string::npos);
    // A number of the wrong length is refused.
    EXPECT_EQ(server.Signed("action=modifyUserMobile&username=alice&mobile=139"), "0");
}

TEST_F(ServiceTest, SmsCodesAreRateLimitedPerPhone) {
    const auto send = [&](const std::string& mobile) {
        return server.Signed("action=regCode&mobile=" + mobile + "&app=x", "/interface/sms");
    };
    EXPECT_EQ(send("13800000003").size(), 6u);
    // The second request follows at once and falls under the minimum gap between two codes for one
    // phone.
    EXPECT_EQ(send("13800000003"), "0");
    EXPECT_EQ(send("13800000004").size(), 6u);  // another phone is not affected
    // Clock shifts add up, and each step of 61 seconds gets past the gap. With the first code this
    // makes 1 + 4 = 5.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(server.ShiftClock(61));
        EXPECT_EQ(send("13800000003").size(), 6u) << i;
    }
    // The gap is kept again, and only 5 * 61 = 305 seconds have passed in all, so this refusal
    // comes from the hourly limit.
    ASSERT_TRUE(server.ShiftClock(61));
    EXPECT_EQ(send("13800000003"), "0");  // five an hour
    // Ten digits are one too few; the next line has the right length but letters in place of
    // digits.
    EXPECT_EQ(send("1380000000"), "0");
    EXPECT_EQ(send("abcdefghijk"), "0");
    EXPECT_EQ(server.Signed("action=other&mobile=13800000005", "/interface/sms"), "-333");
}

TEST_F(ServiceTest, BadInputGetsAClearReplyAndLosesNothing) {
    ASSERT_EQ(Register("alice", "secret1"), "1");
    // These 5 points are the known state that the end of the test looks for again.
    ASSERT_EQ(Score("alice", "sign"), "{\"code\":1,\"score\":5}");
    // 6000 characters still pass the HTTP layer, so the service itself has to deal with them. The
    // request of 100000 further down does not get that far.
    const std::string huge(6000, 'a');
    // Each action answers bad input with its own failure reply. Quotes and SQL text in a name are
    // plain data that match no account. An oversized refresh value still brings the list, where
    // alice has 1 red flower from her sign-in.
    struct Case {
        std::string query;
        std::string expected;
    } cases[] = {
        {"action=unknown", "-333"},
        {"action=", "-333"},
        {"", "-333"},
        {"action=login&username=" + huge + "&password=" + Pw("x"), "0"},
        {"action=register&username=" + huge + "&password=" + Pw("secret1"), "-1"},
        {"action=getUserInfo&username=%00%ff%fe", "{\"code\":0}"},
        {"action=getUserInfo&username=alice%27--", "{\"code\":0}"},
        {"action=getUserInfo&username=alice%27%20OR%201%3D1--", "{\"code\":0}"},
        {"action=operBeiScore&username=alice&scoreRule=" + huge, "{\"code\":-2}"},
        {"action=login&username=alice&password=%01%02%03%04%05%06", "0"},
        {"action=getScoreOperLog&username=alice&key=%27%3B", "0"},
        {"action=getRedFlowerRank&refresh=" + huge, "1,alice,1|2,|3,|4,|5,|6,|7,|8,|9,|10,|"},
    };
    for (const auto& c : cases) {
        // The trace is cut to 80 characters so that a failure does not print the 6000-letter
        // values.
        SCOPED_TRACE(c.query.substr(0, 80));
        EXPECT_EQ(server.Signed(c.query), c.expected);
    }
    int status = 0;
    server.Get("/interface/user?username=" + std::string(100000, 'x'), &status);
    EXPECT_GE(status, 400);  // refused by the HTTP layer, not a crash
    server.Get("/interface/user?%%%&&&==", &status);
    // A garbled query is still answered with status 200, since the service reports its own errors
    // in the body.
    EXPECT_EQ(status, 200);
    server.Get("/..%2f..%2fetc%2fpasswd", &status);
    EXPECT_EQ(status, 404);
    // Still serving, nothing lost.
    EXPECT_EQ(Field(Info("alice"), "score"), 5);
    EXPECT_EQ(Login("alice", "secret1"), "1");
}

// These are plain tests without the fixture, because the process is expected to print its message
// and quit by itself.
TEST(ServerCommandLine, HelpAndBadOptions) {
    QProcess help;
    help.start(test::ServerExecutable(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(5000));
    EXPECT_EQ(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    EXPECT_TRUE(text.contains("--data-dir"));
    EXPECT_TRUE(text.contains("--content-dir"));
    EXPECT_TRUE(text.contains("--port"));

    QProcess bad;
    // 99999 lies above 65535, the highest TCP port. A bad option ends with exit code 2, while the
    // newer database in the restart test gives 1.
    bad.start(test::ServerExecutable(), {QStringLiteral("--port"), QStringLiteral("99999"),
                                         QStringLiteral("--data-dir"), QStringLiteral("/tmp")});
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("--port"));
}

}  // namespace
}  // namespace vobi

namespace vobi {
namespace {

TEST(ServerRestart, KeepsAccountsAndRefusesANewerSchema) {
    // The folder belongs to the test and is declared before the servers, so it outlives both and
    // carries the data from one to the other.
    test::TempFolder data;
    const QStringList sameData = {QStringLiteral("--data-dir"), data.path()};
    {
        // The inner scope matters: its end stops the first server before the second one opens the
        // same database.
        test::ServerProcess first(sameData);
        ASSERT_TRUE(first.started());
        ASSERT_EQ(first.Signed("action=register&username=alice&password=" +
                               protocol::ScramblePassword("secret1") + "&mobile=&from=Vobi"),
                  "1");
        ASSERT_EQ(first.Signed("action=operBeiScore&username=alice&scoreRule=sign"),
                  "{\"code\":1,\"score\":5}");
    }
    {
        test::ServerProcess second(sameData);
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.Signed("action=login&username=alice&password=" +
                                protocol::ScramblePassword("secret1")),
                  "1");
        // The refusal shows that the sign-in record survived the restart, not just the account.
        EXPECT_EQ(second.Signed("action=operBeiScore&username=alice&scoreRule=sign"),
                  "{\"code\":0}");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.file(QStringLiteral("vobi-server.db")).toUtf8().constData(), &db),
              SQLITE_OK);
    // SQLite keeps user_version in the database file for the application's own use. Setting it to
    // 99 makes the file look newer than the server's schema.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closing comes before the start, so this connection holds nothing open when the server reads
    // the file.
    sqlite3_close(db);
    QProcess newer;
    newer.start(test::ServerExecutable(), {QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--data-dir"), data.path()});
    // The wait succeeds only if the server gives up by itself. One that accepted the database
    // would keep running until the time limit.
    ASSERT_TRUE(newer.waitForFinished(5000));
    EXPECT_EQ(newer.exitCode(), 1);
    EXPECT_TRUE(newer.readAllStandardError().contains("newer"));
}

}  // namespace
}  // namespace vobi
