#include "content/db_text.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

struct EscapeCase {
    const char16_t* plain;
    const char* escaped;
};

TEST(DbText, EscapesAndRestoresGbkText) {
    const EscapeCase cases[] = {
        {u"Book 1", "Book|201"},
        {u"三年级上册", "|c8|fd|c4|ea|bc|b6|c9|cf|b2|e1"},
        {u"don't", "don^t"},
        {u"say \"hi\"", "say|20|22hi|22"},
        {u"a-b_c.d~e!(f)*:/", "a-b_c.d~e!(f)*:/"},
        {u"50% off", "50||20off"},  // "%" is kept, then written as a bar like the escapes
        {u"", ""},
    };
    for (const auto& c : cases) {
        const QString plain = QString::fromUtf16(c.plain);
        SCOPED_TRACE(plain.toStdString());
        EXPECT_EQ(EscapeDbText(plain), QString::fromLatin1(c.escaped));
    }
    // Every text made only of escapes comes back.
    for (const char16_t* plain : {u"Book 1", u"三年级上册", u"don't", u"say \"hi\""}) {
        EXPECT_EQ(UnescapeDbText(EscapeDbText(QString::fromUtf16(plain))),
                  QString::fromUtf16(plain));
    }
}

TEST(DbText, UnescapeRules) {
    const EscapeCase cases[] = {
        {u"Book 1", "Book|201"},
        {u"Book 1", "Book%201"},                            // a plain "%" escape is read as well
        {u"三年级上册", "|C8|FD|c4|EA|bc|b6|c9|cf|b2|e1"},  // either case
        {u"say \"hi\"", "say `hi`"},                        // backquote stands for a double quote
        {u"don't", "don^t"},
        {u"abc", "abc|4"},  // a bar with one hex digit ends decoding
        {u"abc", "abc|"},
        {u"abc", "abc|4gdef"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(UnescapeDbText(QString::fromLatin1(c.escaped)), QString::fromUtf16(c.plain));
    }
}

TEST(DbText, ResultIsLimitedToTheBuffer) {
    const QString longText(3000, u' ');  // 9000 bytes escaped
    EXPECT_EQ(EscapeDbText(longText).size(), 4095);
}

TEST(DbText, WordKeysSwapApostrophesAndBackquotes) {
    EXPECT_EQ(WordToKey(QStringLiteral("don't can't")), QStringLiteral("don`t can`t"));
    EXPECT_EQ(WordFromKey(QStringLiteral("don`t")), QStringLiteral("don't"));
}

}  // namespace
}  // namespace vobi
