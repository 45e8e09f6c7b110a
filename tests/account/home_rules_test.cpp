// The home page's and the user centre's figures from plain values.

#include "account/home_rules.h"
#include "account/progress_sync.h"

#include <gtest/gtest.h>

#include <set>

namespace vobi {
namespace {

TEST(HomeRules, LevelRegions) {
    struct Case {
        int level;
        std::optional<PictureBox> box;
    } const cases[] = {
        {0, std::nullopt},
        {1, PictureBox{0, 0, 20, 20}},
        {5, PictureBox{80, 0, 100, 20}},
        {6, PictureBox{0, 20, 20, 40}},
        {7, PictureBox{20, 20, 40, 40}},
        {10, PictureBox{80, 20, 100, 40}},
        {11, PictureBox{0, 40, 20, 60}},
        {15, PictureBox{80, 40, 100, 60}},
        {16, PictureBox{100, 0, 120, 20}},  // the shared "15+" cell
        {99, PictureBox{100, 0, 120, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(LevelPictureRegion(c.level), c.box);
    }
    EXPECT_EQ(LevelBackground(7),
              QStringLiteral("file='Home_User_Level.png' source='20,20,40,40'"));
    EXPECT_TRUE(LevelBackground(0).isEmpty());
}

TEST(HomeRules, RankPercentAndTexts) {
    EXPECT_EQ(RankPercent(1, 0), 100);
    EXPECT_EQ(RankPercent(50, 200), 75);
    EXPECT_EQ(RankPercent(3, 7), 57);  // 57.14 cut
    EXPECT_EQ(RankPercent(200, 200), std::nullopt);
    EXPECT_EQ(RankPercent(199, 200), std::nullopt);  // 0.5 %
    EXPECT_EQ(RankPercent(0, 200), std::nullopt);
    EXPECT_EQ(RankPercent(5, 0), std::nullopt);
    EXPECT_EQ(RankMessage(75), QStringLiteral("{f 4}您的排名领先{c #ff0000}75%{/c}的用户。{/f}"));
    EXPECT_EQ(RankChangeText(-3), QStringLiteral("您的排名落后了3位，加油哦~"));
    EXPECT_EQ(RankChangeText(4), QStringLiteral("您的排名提高了4位，太棒了！"));
    EXPECT_TRUE(RankChangeText(0).isEmpty());
}

TEST(HomeRules, StaleRankingReference) {
    QStringList ranks;
    for (int i = 1; i <= 10; ++i) {
        ranks << QStringLiteral("user%1,%2").arg(i).arg(110 - i * 10);  // 100, 90 ... 10
    }
    EXPECT_EQ(StaleRankReference(1, ranks), std::nullopt);
    EXPECT_EQ(StaleRankReference(5, QStringList()), std::nullopt);
    EXPECT_EQ(StaleRankReference(2, ranks), 100);
    EXPECT_EQ(StaleRankReference(5, ranks), 70);
    EXPECT_EQ(StaleRankReference(10, ranks), 20);
    EXPECT_EQ(StaleRankReference(11, ranks), 10);
    EXPECT_EQ(StaleRankReference(40, ranks), 10);
    EXPECT_TRUE(IsRankingStale(5, ranks, 71));
    EXPECT_FALSE(IsRankingStale(5, ranks, 70));
    EXPECT_EQ(SplitRankItem(QStringLiteral("a,b,12")).name, QStringLiteral("a"));
    EXPECT_EQ(SplitRankItem(QStringLiteral("a,b,12")).score, QStringLiteral("b,12"));
}

TEST(HomeRules, KeepLevelStars) {
    const qint64 install = 1'700'000'000;
    const qint64 day = 86400;
    struct Case {
        std::optional<qint64> install;
        qint64 now;
        qint64 minutes;
        int level;
    } const cases[] = {
        {std::nullopt, install, 9999, 3},
        {install, install + 3 * day, 0, 3},
        {install, install + 3 * day, 100000, 3},
        {install, install + 14 * day, 120, 1},  // 60 a week
        {install, install + 14 * day, 200, 2},
        {install, install + 14 * day, 360, 3},
        {install, install + 14 * day, 480, 4},
        {install, install + 14 * day, 600, 5},
        {install, install - day, 600, 3},  // a clock set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(KeepLevel(c.install, c.now, c.minutes), c.level);
    }
    EXPECT_EQ(KeepLevelBackground(2),
              QStringLiteral("file='Home_Title_Star.png' source='0,0,60,30' dest='0,0,60,30'"));
}

TEST(HomeRules, GreetingByHour) {
    const QString u = QStringLiteral("小明");
    EXPECT_EQ(GreetingForHour(0, u), QStringLiteral("早上好, 小明"));
    EXPECT_EQ(GreetingForHour(11, u), QStringLiteral("早上好, 小明"));
    EXPECT_EQ(GreetingForHour(12, u), QStringLiteral("中午好, 小明"));
    EXPECT_EQ(GreetingForHour(14, u), QStringLiteral("中午好, 小明"));
    EXPECT_EQ(GreetingForHour(15, u), QStringLiteral("下午好, 小明"));
    EXPECT_EQ(GreetingForHour(18, u), QStringLiteral("下午好, 小明"));
    EXPECT_EQ(GreetingForHour(19, u), QStringLiteral("晚上好, 小明"));
    EXPECT_EQ(GreetingForHour(23, u), QStringLiteral("晚上好, 小明"));
}

TEST(HomeRules, PhotoNamesAndExtensions) {
    EXPECT_TRUE(HasImageExtension(QStringLiteral("cat.jpg")));
    EXPECT_TRUE(HasImageExtension(QStringLiteral("cat.bmp")));
    EXPECT_FALSE(HasImageExtension(QStringLiteral("a.JPG")));
    EXPECT_FALSE(HasImageExtension(QStringLiteral("a.jpeg")));
    EXPECT_FALSE(HasImageExtension(QStringLiteral("jpg")));

    std::set<QString> taken;
    const auto exists = [&taken](const QString& p) { return taken.count(p) > 0; };
    EXPECT_EQ(FreePhotoPath(QStringLiteral("h"), QStringLiteral("cat.jpg"), exists),
              QStringLiteral("h/cat.jpg"));
    taken = {QStringLiteral("h/cat.jpg")};
    EXPECT_EQ(FreePhotoPath(QStringLiteral("h"), QStringLiteral("cat.jpg"), exists),
              QStringLiteral("h/cat(1).jpg"));
    taken.insert(QStringLiteral("h/cat(1).jpg"));
    EXPECT_EQ(FreePhotoPath(QStringLiteral("h"), QStringLiteral("cat.jpg"), exists),
              QStringLiteral("h/cat(2).jpg"));
}

TEST(HomeRules, ThumbnailAndPlacement) {
    struct Case {
        QSize picture;
        QSize thumbnail;
        PictureBox box;
    } const cases[] = {
        {{280, 140}, {140, 70}, {0, 35, 140, 105}},
        {{100, 400}, {35, 140}, {52, 0, 87, 140}},
        {{140, 140}, {140, 140}, {0, 0, 140, 140}},
        {{500, 500}, {140, 140}, {0, 0, 140, 140}},
        {{60, 40}, {60, 40}, {0, 0, 60, 40}},
        {{2000, 1}, {140, 1}, {0, 69, 140, 70}},  // too thin to scale: keeps its pixel
        {{140, 90}, {140, 90}, {0, 25, 140, 115}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(ThumbnailSize(c.picture), c.thumbnail);
        EXPECT_EQ(PhotoPlacement(c.thumbnail), c.box);
    }
}

TEST(HomeRules, ScoreRuleValues) {
    const QString rules = QStringLiteral(
        R"({"code":1,"rules":[{"name":"url","score":20},{"name":"url_2","score":2},)"
        R"({"name":"sign","score":5},{"name":"app1_1","score":10},{"name":"app2_1","score":30}]})");
    EXPECT_EQ(ScoreRuleValue(rules, QStringLiteral("url")), QStringLiteral("20"));
    EXPECT_EQ(ScoreRuleValue(rules, QStringLiteral("sign")), QStringLiteral("5"));
    EXPECT_TRUE(ScoreRuleValue(rules, QStringLiteral("phone")).isEmpty());
    EXPECT_TRUE(
        ScoreRuleValue(QStringLiteral(R"({"name":"sign","sc)"), QStringLiteral("sign")).isEmpty());
    bool promoted = false;
    EXPECT_EQ(ScoreRuleText(QStringLiteral("app1_1"), QStringLiteral("10"), &promoted),
              QStringLiteral("300分"));
    EXPECT_TRUE(promoted);
    EXPECT_EQ(ScoreRuleText(QStringLiteral("app2_1"), QStringLiteral("30"), &promoted),
              QStringLiteral("30分"));
    EXPECT_FALSE(promoted);
    EXPECT_EQ(ScoreRuleText(QStringLiteral("sign"), QStringLiteral("10"), &promoted),
              QStringLiteral("10分"));
    EXPECT_FALSE(promoted);
}

TEST(ProgressSyncReplies, CodeAndTime) {
    EXPECT_EQ(SyncReplyCode(QStringLiteral(R"({"code":"1","time":"1700000000"})")), 1);
    EXPECT_EQ(SyncReplyCode(QStringLiteral(R"({"code":"0"})")), 0);
    EXPECT_EQ(SyncReplyCode(QStringLiteral("<html>502</html>")), -1);
    EXPECT_EQ(SyncReplyCode(QStringLiteral(R"({"code")")), -1);
    EXPECT_EQ(SyncReplyTime(QStringLiteral(R"({"code":"1","time":"1700000000"})")),
              QStringLiteral("1700000000"));
    EXPECT_TRUE(SyncReplyTime(QStringLiteral(R"({"code":"1"})")).isEmpty());
}

}  // namespace
}  // namespace vobi
