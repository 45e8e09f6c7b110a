// The reply readings on their own: real replies of the services and malformed ones.

#include "account/account_replies.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

const QString& kGeneric = ReplyMessages::kGeneric;

TEST(AccountReplies, StatusRepliesPerOperation) {
    struct Case {
        const char* body;
        int result;
        QString registerMessage;
        QString loginMessage;
        QString mobileMessage;
    } cases[] = {
        {"1", 1, {}, {}, {}},
        {"0", 0, "注册失败", "用户名或密码错误", "修改失败"},
        {"-1", 0, "用户名不合法", {}, "旧密码不正确"},
        {"-2", 0, "包含不允许注册的词语", {}, {}},
        {"-3", 0, "用户名已经存在", {}, {}},
        {"-111", 0, kGeneric, kGeneric, kGeneric},
        {"", 0, kGeneric, kGeneric, kGeneric},
        // Not replies of the service: a former pseudo-reply, an error page, a cut reply.
        {"12002", 0, kGeneric, kGeneric, kGeneric},
        {"<html><body>502 Bad Gateway</body></html>", 0, kGeneric, kGeneric, kGeneric},
        {"1\r\n", 0, kGeneric, kGeneric, kGeneric},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const StatusReply reg = ParseStatusReply(QStringLiteral("register"), c.body);
        EXPECT_EQ(reg.result, c.result);
        EXPECT_EQ(reg.message, c.registerMessage);
        EXPECT_EQ(ParseStatusReply(QStringLiteral("login"), c.body).message, c.loginMessage);
        EXPECT_EQ(ParseStatusReply(QStringLiteral("modifyUserMobile"), c.body).message,
                  c.mobileMessage);
    }
}

TEST(AccountReplies, ScoreUserInfoAndCodeReplies) {
    struct ScoreCase {
        const char* body;
        int result;
        int points;
        QString message;
    } scores[] = {
        {"{\"code\":1,\"score\":10}", 1, 10, {}},
        {"{\"code\":0}", 1, 0, {}},
        {"{\"code\":1,\"score\":}", 1, 0, {}},
        {"{\"code\":", 0, 0, kGeneric},
        {"{\"code\":9}", 0, 0, kGeneric},
        {"-1", 0, 0, QStringLiteral("旧密码不正确")},
        {"", 0, 0, kGeneric},
    };
    for (const ScoreCase& c : scores) {
        SCOPED_TRACE(c.body);
        const ScoreReply reply = ParseScoreReply(c.body);
        EXPECT_EQ(reply.result, c.result);
        EXPECT_EQ(reply.points, c.points);
        EXPECT_EQ(reply.message, c.message);
    }

    const UserInfoReply known =
        ParseUserInfoReply("{\"code\":1,\"mobile\":\"13900000002\",\"score\":35,\"x\":1}");
    EXPECT_EQ(known.result, 1);
    EXPECT_TRUE(known.answered);
    EXPECT_EQ(known.mobile, QStringLiteral("13900000002"));
    EXPECT_EQ(known.points, 35);
    const UserInfoReply unknown = ParseUserInfoReply("{\"code\":0}");
    EXPECT_EQ(unknown.result, 0);
    EXPECT_TRUE(unknown.answered);
    for (const char* body : {"", "garbage", "{\"code\":", "<html>code</html>"}) {
        SCOPED_TRACE(body);
        const UserInfoReply reply = ParseUserInfoReply(body);
        EXPECT_EQ(reply.result, 0);
        EXPECT_FALSE(reply.answered);
        EXPECT_EQ(reply.message, kGeneric);
    }

    UserVobiInfo info;
    info.questionnaireOpen = true;
    EXPECT_EQ(ParseUserVobiInfoReply("{\"code\":1,\"level\":3,\"userAmount\":9}", info).result, 1);
    EXPECT_EQ(info.level, 3);
    EXPECT_EQ(info.userAmount, 9);
    EXPECT_TRUE(info.questionnaireOpen);  // left as it was
    EXPECT_EQ(ParseUserVobiInfoReply("{\"code\":0}", info).message, kGeneric);

    for (const auto& [body, code] : std::vector<std::pair<const char*, const char*>>{
             {"a1B2c3", "a1B2c3"}, {"a1B2c", "0"}, {"a1B2c3\n", "0"}, {"-333", "0"}, {"", "0"}}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(ParseRegCodeReply(body).code, QString::fromLatin1(code));
    }

    const RankReply ranks = ParseRankReply("1,amy,3|2,bob,1|");
    ASSERT_TRUE(ranks.ok);
    ASSERT_EQ(ranks.items.size(), 10);
    EXPECT_EQ(ranks.items[1], QStringLiteral("bob,1"));
    EXPECT_FALSE(ParseRankReply("-222").ok);
    // Bytes that are no text (a binary body under a "200") are no ranking.
    EXPECT_FALSE(ParseRankReply(QString::fromLatin1("\x7f\x01,|2,x|")).ok);
    EXPECT_FALSE(ParseRankReply(QString::fromUtf8("1,\xff\xfe|")).ok);
    EXPECT_TRUE(ParseScoreOperLogReply("url_1,sign", "url"));
    EXPECT_FALSE(ParseScoreOperLogReply("url_1", QString()));
    EXPECT_EQ(ParseScoreRuleReply("0"), QString());
    EXPECT_EQ(ParseScoreRuleReply("{\"sign\":5}"), QStringLiteral("{\"sign\":5}"));
}

}  // namespace
}  // namespace vobi
