/*
 * Checks the text rules behind updates and feedback: reading a version from a page, ordering two
 * versions, finding the partner in an installer's name, the report digest and the feedback
 * request. The functions are called directly with literal text and share no state, so the tests
 * can run in any order. The three table-driven tests put the row's input in the trace to show
 * which one failed.
 */
#include "maintenance/version_rules.h"
#include "maintenance/feedback.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(VersionRules, PublishedVersionDropsLineFeedsAndTabsButKeepsCarriageReturns) {
    struct Case {
        const char* page;
        std::optional<QString> expected;
    };
    // Tabs and line feeds go first, so "\tversion=\t2.1\n\n" is read as "version=2.1". The key is
    // case-sensitive, and "version=" with nothing behind it is a found but empty version, distinct
    // from nullopt.
    const Case cases[] = {
        {"version=2.0\n", QStringLiteral("2.0")},
        {"version=2.0\r\n", QStringLiteral("2.0\r")},
        {"\tversion=\t2.1\n\n", QStringLiteral("2.1")},
        {"\nversion=3", QStringLiteral("3")},
        {"Version=2.0", std::nullopt},
        {"<html>not found</html>", std::nullopt},
        {"", std::nullopt},
        {"version=", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(PublishedVersion(QString::fromLatin1(c.page)), c.expected);
    }
}

TEST(VersionRules, VersionsCompareAsTextNotAsNumbers) {
    struct Case {
        const char* published;
        const char* installed;
        bool newer;
    };
    // The first differing character decides: in "1.10" against "1.9" it is '1' against '9', so
    // "1.10" is not newer. If one text begins with the other, the longer one is newer.
    const Case cases[] = {
        {"2.0", "2.0", false},  {"2.0\r", "2.0", true}, {"1.10", "1.9", false},
        {"1.9", "1.10", true},  {"1.8", "1.9", false},  {"2.0", "", true},
        {"", "", false},        {"10", "9", false},     {"a", "B", true},
        {"2.0.1", "2.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.published) + " vs " + c.installed);
        EXPECT_EQ(
            IsNewerVersion(QString::fromLatin1(c.published), QString::fromLatin1(c.installed)),
            c.newer);
    }
}

TEST(VersionRules, PartnerComesAfterTheFirstUnderscoreOfTheInstallerName) {
    struct Case {
        const char* path;
        const char* partner;
    };
    const Case cases[] = {
        {"C:\\Downloads\\VobiSetup_baidu.exe", "baidu"},
        {"/home/a/VobiSetup_qq_2.exe", "qq_2"},
        {"VobiSetup.exe", ""},
        {"", ""},
        {"C:\\dir_x\\VobiSetup.exe", ""},  // the folder's "_" does not count
        {"VobiSetup_360", "360"},
        {"VobiSetup_.exe", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PartnerFromInstallerName(QString::fromLatin1(c.path)), QLatin1String(c.partner));
    }
}

TEST(VersionRules, ReportDigestIsTheMd5OfPrefixAndPartner) {
    const auto md5 = [](const QByteArray& bytes) {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    };
    EXPECT_EQ(ReportDigest(QStringLiteral("prefix"), QString()), md5("prefix"));
    // Prefix and partner are joined with no separator before hashing.
    EXPECT_EQ(ReportDigest(QStringLiteral("prefix"), QStringLiteral("baidu")), md5("prefixbaidu"));
    EXPECT_EQ(ReportDigest(QStringLiteral("p"), QString()).size(), 32);
    EXPECT_EQ(ReportDigest(QStringLiteral("p"), QString()),
              ReportDigest(QStringLiteral("p"), QString()).toLower());
}

TEST(Feedback, EmptyMessageSendsNothingAndLimitsCutOnCharacters) {
    EXPECT_TRUE(
        FeedbackRequestUrl(QStringLiteral("http://h"), {}, QStringLiteral("138")).isEmpty());
    const QString url =
        FeedbackRequestUrl(QStringLiteral("http://h"), QStringLiteral("好 100%&x=1"), {});
    // Escaping "%", "&" and "=" keeps "&x=1" inside the content value instead of starting another
    // parameter. An empty contact still leaves "phone=" in place.
    EXPECT_EQ(url, QStringLiteral("http://h/add.do?content=%E5%A5%BD%20100%25%26x%3D1&phone=&"
                                  "product=vobi_pc"));
    // Three-byte characters past the limit: cut to whole characters within it.
    const QByteArray cut = EscapeFeedbackText(QString(7000, QChar(0x597D)), kFeedbackMaxBytes);
    // The limit counts unescaped UTF-8 bytes: 6826 characters of 3 bytes make 20478, although each
    // takes 9 characters once escaped.
    EXPECT_EQ(QByteArray::fromPercentEncoding(cut).size(), 20478);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(cut)),
              QString(6826, QChar(0x597D)));
    EXPECT_EQ(EscapeFeedbackText(QString(2000, u'1'), kContactMaxBytes).size(), 1024);
    // The answer must begin with "501"; text may follow it, but not precede it.
    EXPECT_TRUE(FeedbackAccepted(QStringLiteral("501")));
    EXPECT_TRUE(FeedbackAccepted(QStringLiteral("501 ok")));
    EXPECT_FALSE(FeedbackAccepted(QStringLiteral("500")));
    EXPECT_FALSE(FeedbackAccepted(QString()));
    EXPECT_FALSE(FeedbackAccepted(QStringLiteral(" 501")));
}

}  // namespace
}  // namespace vobi
