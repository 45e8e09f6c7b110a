#include "platform/codepage.h"
#include "platform/format.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(CodePage, RoundTripsChineseThroughGbk) {
    const QString text = QStringLiteral("三年级上册 Unit 1");
    const QByteArray gbk = ToAnsi(text);
    EXPECT_EQ(gbk.left(2), QByteArray("\xC8\xFD"));  // 三
    EXPECT_EQ(FromAnsi(gbk), text);
}

TEST(CodePage, UnconvertibleInputNeverFails) {
    EXPECT_EQ(ToAnsi(QStringLiteral("a\u00e9\U0001F600b")).front(), 'a');
    EXPECT_TRUE(ToAnsi(QStringLiteral("a\U0001F600b")).endsWith('b'));
    EXPECT_EQ(FromAnsi(QByteArray("a\xC8")), QStringLiteral("a\uFFFD"));  // cut double byte
}

TEST(CodePage, CanBeConfigured) {
    EXPECT_FALSE(SetAnsiCodePage("NO-SUCH-CODEPAGE"));
    EXPECT_EQ(AnsiCodePage(), QByteArray("GBK"));
    ASSERT_TRUE(SetAnsiCodePage("UTF-8"));
    EXPECT_EQ(ToAnsi(QStringLiteral("三")), QByteArray("\xE4\xB8\x89"));
    ASSERT_TRUE(SetAnsiCodePage("GBK"));
}

TEST(CodePage, AsciiStaysByteForByteWhereTheCodePageKeepsIt) {
    const QByteArray ascii("[Window]\r\nName=tom\\x~\t\x01\x7f");
    for (const char* codePage : {"GBK", "gb18030", "BIG5", "UTF-8", "CP1252"}) {
        SCOPED_TRACE(codePage);
        ASSERT_TRUE(SetAnsiCodePage(codePage));
        EXPECT_EQ(ToAnsi(QString::fromLatin1(ascii)), ascii);
        EXPECT_EQ(FromAnsi(ascii), QString::fromLatin1(ascii));
    }
    // Shift JIS reads the backslash as a yen sign and the tilde as an overline: converted.
    ASSERT_TRUE(SetAnsiCodePage("SHIFT_JIS"));
    EXPECT_EQ(FromAnsi("a\\b~"), QStringLiteral("a\u00A5b\u203E"));
    ASSERT_TRUE(SetAnsiCodePage("GBK"));
    EXPECT_EQ(FromAnsi(ToAnsi(QStringLiteral("三年级 Unit 1"))), QStringLiteral("三年级 Unit 1"));
}

struct FormatCase {
    const char* name;
    QString format;
    std::initializer_list<FormatArg> args;
    QString expected;
};

TEST(FormatPrintf, FillsDirectivesFromTypedArguments) {
    const FormatCase cases[] = {
        {"number", "TestTime %d", {20}, "TestTime 20"},
        {"zero padded", "%02d:%02d", {5, 7}, "05:07"},
        {"text", "%s-%s-%d", {"12", QStringLiteral("三年级上册"), 2}, "12-三年级上册-2"},
        {"percent", "50%%", {}, "50%"},
        {"wide text", "%ls", {"x"}, "x"},
        {"width and left", "[%-4d][%4s]", {7, "ab"}, "[7   ][  ab]"},
        {"negative zero pad", "%05d", {-42}, "-0042"},
        {"hex", "%x/%X", {255, 255}, "ff/FF"},
        {"precision text", "%.2s", {"abc"}, "ab"},
        {"missing argument kept", "%d and %s", {1}, "1 and %s"},
        {"no arguments at all", "%s%d%", {}, "%s%d%"},
        {"unknown directive kept", "%q %d", {3}, "%q 3"},
        {"text for number", "%d", {"abc"}, "abc"},
        {"number for text", "%s", {5}, "5"},
        {"trailing percent", "100%", {1}, "100%"},
        {"huge width capped", "%99999d", {1}, QString(999, u' ') + u'1'},
        {"unused extra arguments", "%d", {1, 2, 3}, "1"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatPrintf(c.format, c.args), c.expected);
    }
}

}  // namespace
}  // namespace vobi
