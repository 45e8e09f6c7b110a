/*
 * Checks how the raw bytes of a word list are classed as ASCII, UTF-8 or ANSI and turned into
 * text, and how such text is then cut into words at whitespace.
 */
#include "wordtools/word_list_text.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(WordListText, EncodingIsDetected) {
    struct Case {
        QByteArray bytes;
        WordListEncoding encoding;
        QString text;
    };
    // The mark's bytes stand in a literal of their own because a hex escape takes in all hex
    // digits that follow: joined to "cat", \xBF would also swallow the c and the a.
    const Case cases[] = {
        {"apple\r\ndon`t", WordListEncoding::Ascii, QStringLiteral("apple\r\ndon`t")},
        {"caf\xC3\xA9", WordListEncoding::Utf8, QStringLiteral("café")},
        {"\xEF\xBB\xBF"
         "cat",
         WordListEncoding::Utf8, QStringLiteral("cat")},
        {ToAnsi(QStringLiteral("苹果 apple")), WordListEncoding::Ansi,
         QStringLiteral("苹果 apple")},
        {"\xC0\xAF", WordListEncoding::Ansi, FromAnsi("\xC0\xAF")},          // overlong
        {"\xED\xA0\x80", WordListEncoding::Ansi, FromAnsi("\xED\xA0\x80")},  // surrogate
        {"ab\xE4\xB8", WordListEncoding::Ansi, FromAnsi("ab\xE4\xB8")},      // cut short
    };
    for (const Case& c : cases) {
        // Traced as hex, since some rows are not readable text.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        WordListEncoding encoding{};
        EXPECT_EQ(DecodeWordListText(c.bytes, &encoding), c.text);
        EXPECT_EQ(encoding, c.encoding);
    }
}

TEST(WordListText, TokensSplitAtAnyWhitespace) {
    EXPECT_EQ(
        SplitWordTokens(QStringLiteral("  ice cream\r\n\tapple\n\n")),
        (QStringList{QStringLiteral("ice"), QStringLiteral("cream"), QStringLiteral("apple")}));
    EXPECT_TRUE(SplitWordTokens(QStringLiteral(" \r\n")).isEmpty());
}

}  // namespace
}  // namespace vobi
