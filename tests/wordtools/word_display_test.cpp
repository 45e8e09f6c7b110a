// How the book rows and the details window show a dictionary entry.

#include "wordtools/word_display.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(LookupHighlightTest, MarksThePieceThatBeginsWithTheWord) {
    struct Case {
        const char* sentence;
        const char* word;
        int start;
        int end;
    };
    const Case cases[] = {
        {"I have two cats.", "cat", 11, 16},       // the piece begins with the word
        {"The bobcat runs.", "cat", -1, -1},       // inside a piece only: nothing
        {"Cat and cat", "cat", 0, 3},              // case does not matter, first piece wins
        {"A scatter of cat toys", "cat", 13, 16},  // the matching piece, not an earlier "cat"
        {"apple", "apple", 0, 5},                  // to the end of the text
        {"  apple  pie", "APPLE", 2, 7},           // blanks in a row
        {"", "cat", -1, -1},
        {"cat", "", -1, -1},
        {"I don't know.", "don't", 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const HighlightRange r =
            FindLookupHighlight(QString::fromUtf8(c.sentence), QString::fromUtf8(c.word));
        EXPECT_EQ(r.start, c.start);
        if (c.start >= 0) {
            EXPECT_EQ(r.end, c.end);
        } else {
            EXPECT_TRUE(r.empty());
        }
    }
}

TEST(WordDisplayTest, MeaningsAndPhonetics) {
    EXPECT_EQ(FirstMeaning(QStringLiteral("n. 苹果&n. 苹果树")), QStringLiteral("n. 苹果"));
    EXPECT_EQ(FirstMeaning(QStringLiteral("n. 猫")), QStringLiteral("n. 猫"));
    EXPECT_EQ(MeaningLines(QStringLiteral("n. 苹果&n. 苹果树")),
              QStringLiteral("n. 苹果\nn. 苹果树"));
    EXPECT_EQ(BookRowPhoneticMarkup(QStringLiteral("美 [ˈæpəl] 美")),
              QStringLiteral("{f 1}<i LijuOn.png 1 0> [ˈæpəl] {/f}"));
    EXPECT_EQ(BookRowMeaningMarkup(QStringLiteral("a&b")), QStringLiteral("{f 1}a{/f}"));
}

}  // namespace
}  // namespace vobi
