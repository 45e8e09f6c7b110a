// The shared protocol pieces: stamp, signature, scrambling, escaping.

#include "account/protocol.h"
#include "account/account_client.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace vobi {
namespace {

TEST(ProtocolTest, ScrambleShapeAndRoundTrip) {
    const QString scrambled = ScramblePassword(QStringLiteral("ab"));
    ASSERT_EQ(scrambled.size(), 14);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-zA-Z]{4}a[0-9a-zA-Z]{4}b[0-9a-zA-Z]{4}$"))
                    .match(scrambled)
                    .hasMatch())
        << scrambled.toStdString();
    EXPECT_EQ(ScramblePassword(QString()), QString());
    EXPECT_EQ(ScramblePassword(QStringLiteral("secret1")).size(), 5 * 7 + 4);
    // Fresh groups every time.
    EXPECT_NE(ScramblePassword(QStringLiteral("ab")), ScramblePassword(QStringLiteral("ab")));
    for (const char* password : {"a", "p@ss&word=1%", "密码abc", "x y"}) {
        SCOPED_TRACE(password);
        EXPECT_EQ(protocol::UnscramblePassword(protocol::ScramblePassword(password)), password);
    }
    EXPECT_EQ(protocol::UnscramblePassword(""), std::string());
    for (const char* bad : {"abc", "abcd", "abcdx", "abcdxabc", "ab-dxabcd",
                            "abcd\xff"
                            "abcd"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(protocol::UnscramblePassword(bad).has_value());
    }
}

TEST(ProtocolTest, EscapesQueryValuesAsUtf8) {
    EXPECT_EQ(EscapeQueryValue(QStringLiteral("小 明")), QStringLiteral("%e5%b0%8f%20%e6%98%8e"));
    EXPECT_EQ(EscapeQueryValue(QStringLiteral("a/b:c%d!'()*-._~")),
              QStringLiteral("a/b:c%d!'()*-._~"));
    EXPECT_EQ(EscapeQueryValue(QStringLiteral("a&b=c+d#e?")),
              QStringLiteral("a%26b%3dc%2bd%23e%3f"));
    EXPECT_EQ(EscapeQueryValue(QString(1023, QLatin1Char('a'))).size(), 1023);
    EXPECT_EQ(EscapeQueryValue(QString(1024, QLatin1Char('a'))), QString());
    EXPECT_EQ(EscapeQueryValue(QString(342, QChar(0x4E2D))), QString());  // 3078 escaped characters
    EXPECT_EQ(protocol::EscapeQueryBytes("50%", true), "50%25");
    EXPECT_EQ(protocol::UnescapeQueryBytes("a%20b%zz%4"), "a b%zz%4");
}

TEST(ProtocolTest, StampAndSignature) {
    EXPECT_EQ(protocol::MakeStamp(1700000000), "1700000000");
    EXPECT_EQ(protocol::MakeStamp(static_cast<std::time_t>(0x80000000LL)), "-2147483648");
    const auto params = protocol::CurrentSignatureParams();
    const std::string m = protocol::MakeSignature("1700000000", params);
    EXPECT_EQ(m.size(), 24u);
    EXPECT_EQ(m.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(m, protocol::MakeSignature("1700000000", params));
    EXPECT_NE(m, protocol::MakeSignature("1700000001", params));
    // The signature follows the configured constants.
    protocol::SignatureParams other = params;
    other.addend += 1;
    EXPECT_NE(m, protocol::MakeSignature("1700000000", other));
    // MD5 is the standard one.
    EXPECT_EQ(protocol::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(protocol::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(protocol::Md5Hex(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");

    const std::time_t now = 1700000000;
    using protocol::StampCheck;
    EXPECT_EQ(protocol::CheckStamp("1700000000", m, now, 300, params), StampCheck::Ok);
    EXPECT_EQ(protocol::CheckStamp("1700000000", m, now + 301, 300, params), StampCheck::Stale);
    EXPECT_EQ(protocol::CheckStamp("1700000000", std::string(24, '0'), now, 300, params),
              StampCheck::BadSignature);
    EXPECT_EQ(protocol::CheckStamp("17e8", m, now, 300, params), StampCheck::Malformed);
    EXPECT_EQ(protocol::CheckStamp("", m, now, 300, params), StampCheck::Missing);
    EXPECT_FALSE(protocol::ValidSignatureParams({1, 30, 5, 0}));
    EXPECT_FALSE(protocol::ValidSignatureParams({1, 4, 20, 9}));
}

TEST(ProtocolTest, ConstantTimeEqualComparesEveryByte) {
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {{"", "", true},
                 {"abc", "abc", true},
                 {"abc", "abd", false},
                 {"xbc", "abc", false},
                 {"abc", "ab", false},
                 {"", "a", false},
                 {std::string_view("a\0c", 3), std::string_view("a\0d", 3), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(protocol::ConstantTimeEqual(c.a, c.b), c.equal);
    }
}

}  // namespace
}  // namespace vobi
