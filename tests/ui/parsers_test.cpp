// Parsing of image descriptions, formatted text and attribute values.

#include "ui/formatted_text.h"
#include "ui/image_desc.h"
#include "ui/ui_defs.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Feeds literal strings to the skin's text parsers and compares the values they return. Image
// descriptions run through a table, while the markup tests turn the parsed runs back into one
// short string, so a whole run list is compared at once. Rectangles in the text are left, top,
// right, bottom, but the expected QRect values are x, y, width, height. Wrapping is checked by
// comparing measurements with each other, not with fixed pixel sizes. The tests share no state and
// need no order.
struct ImageCase {
    const char* text;
    bool valid;
    const char* file;
    // A default QRect has width and height 0, so isNull() is true and the loop expects hasSource
    // to be false.
    QRect source;  // null: none
    // There is no flag for the corner: it is compared in each valid row, so a description without
    // one must give four zero margins.
    QMargins corner;
    QRect dest;  // null: none
    bool fullPath;
};

TEST(ImageDescTest, TableOfDescriptions) {
    // Sizes come from subtracting edges: source='0,40,160,60' is 160 - 0 = 160 wide and 60 - 40 =
    // 20 high, hence QRect(0, 40, 160, 20).
    const ImageCase cases[] = {
        {"bg.png", true, "bg.png", {}, {}, {}, false},
        {"file='scroll.png' corner='0,8,0,8'",
         true,
         "scroll.png",
         {},
         QMargins(0, 8, 0, 8),
         {},
         false},
        {"file='BookNameAll.png' source='0,40,160,60'",
         true,
         "BookNameAll.png",
         QRect(0, 40, 160, 20),
         {},
         {},
         false},
        {"file='Home_Title_Star.png' source='0,0,90,30' dest='0,0,90,30'",
         true,
         "Home_Title_Star.png",
         QRect(0, 0, 90, 30),
         {},
         QRect(0, 0, 90, 30),
         false},
        {"restype='fullpath' file='/tmp/a b.png' dest='0,10,140,130'",
         true,
         "/tmp/a b.png",
         {},
         {},
         QRect(0, 10, 140, 120),
         true},
        {"file=\"x.png\"  source = '1,2,3,4'", true, "x.png", QRect(1, 2, 2, 2), {}, {}, false},
        {"", false, "", {}, {}, {}, false},
        {"source='0,0,1,1'", false, "", {}, {}, {}, false},               // no file
        {"file='x.png' source='0,0,1'", false, "", {}, {}, {}, false},    // three numbers
        {"file='x.png", false, "", {}, {}, {}, false},                    // open quote
        {"file='x.png' corner='a,b,c,d'", false, "", {}, {}, {}, false},  // not numbers
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const ImageDesc d = ParseImageDesc(QString::fromUtf8(c.text), &error);
        EXPECT_EQ(d.valid, c.valid);
        // For an invalid row only the flag and a non-empty error text count; the other columns are
        // not read.
        if (!c.valid) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(d.file, QString::fromUtf8(c.file));
        EXPECT_EQ(d.hasSource, !c.source.isNull());
        if (d.hasSource) {
            EXPECT_EQ(d.source, c.source);
        }
        EXPECT_EQ(d.corner, c.corner);
        EXPECT_EQ(d.hasDest, !c.dest.isNull());
        if (d.hasDest) {
            EXPECT_EQ(d.dest, c.dest);
        }
        EXPECT_EQ(d.fullPath, c.fullPath);
    }
}

TEST(ImageDescTest, EmptyDestIsKeptSoNothingIsDrawn) {
    // Level 0 of the star strip: a zero-width destination.
    const ImageDesc d =
        ParseImageDesc(QStringLiteral("file='s.png' source='0,0,0,30' dest='0,0,0,30'"));
    ASSERT_TRUE(d.valid);
    // A rectangle of width 0 and height 30 is empty but not null, so the flag, not the rectangle,
    // must tell an empty destination from an absent one.
    EXPECT_TRUE(d.hasDest);
    EXPECT_TRUE(d.dest.isEmpty());
}

// A compact picture of runs: text as "[f3 #ff0000 b]text", images "<img:n:k>", breaks "|".
QString Describe(const std::vector<TextRun>& runs) {
    QString out;
    for (const TextRun& r : runs) {
        switch (r.kind) {
            case TextRun::Kind::LineBreak:
                out += u'|';
                break;
            case TextRun::Kind::Space:
                out += QStringLiteral("<x%1>").arg(r.space);
                break;
            case TextRun::Kind::Image:
                out += QStringLiteral("<%1:%2:%3>").arg(r.text).arg(r.imageCount).arg(r.imageIndex);
                break;
            case TextRun::Kind::Text: {
                QStringList attrs;
                // A negative font means that none was set, so font 0 is still printed, as f0.
                if (r.font >= 0) {
                    attrs << QStringLiteral("f%1").arg(r.font);
                }
                // QColor::name() writes lower-case digits, which is why #00A2E8 in the markup is
                // expected as #00a2e8.
                if (r.color.isValid()) {
                    attrs << r.color.name();
                }
                if (r.bold) {
                    attrs << QStringLiteral("b");
                }
                if (r.italic) {
                    attrs << QStringLiteral("i");
                }
                if (r.underline) {
                    attrs << QStringLiteral("u");
                }
                // Both values go in through one arg call, so a percent sign and digit inside the
                // run's text are not taken for a place marker.
                out += attrs.isEmpty() ? r.text
                                       : QStringLiteral("[%1]%2").arg(attrs.join(u' '), r.text);
                break;
            }
        }
    }
    return out;
}

TEST(FormattedTextTest, TableOfMarkup) {
    // A closing tag returns to the attributes around it: after {c #ff0000}87%{/c} inside {f 4},
    // the next run is [f4] again. With arguments {i ...} is an image, without them italic. In {i
    // star.png 3 2} index 2 is the last of 3 images, so index 5 is refused.
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"plain", "plain"},
        {"{f 5}{c #000000}apple{/c}{/f}", "[f5 #000000]apple"},
        {"{f 4}正确答案： {f 3}{c #ff0000}B{/c}{/f}{/f}", "[f4]正确答案： [f3 #ff0000]B"},
        {"{f 5}{c #00A2E8}Answer:{/c}{/f} {f 5}{c #ff0000}pen{/c}{/f}",
         "[f5 #00a2e8]Answer: [f5 #ff0000]pen"},
        {"{f 1}<i LijuOn.png 1 0>ˈæpəl{/f}", "<LijuOn.png:1:0>[f1]ˈæpəl"},
        {"{f 4}您的排名领先{c #ff0000}87%{/c}的用户。{/f}",
         "[f4]您的排名领先[f4 #ff0000]87%[f4]的用户。"},
        {"a{n}b\nc", "a|b|c"},
        {"<b>bold</b> and {i}it{/i}{u}u{/u}", "[b]bold and [i]it[u]u"},
        {"{i star.png 3 2}", "<star.png:3:2>"},
        {"a{x 12}b", "a<x12>b"},
        // Not tags: kept as text.
        {"a < b and {x} {f} {c red}", "a < b and {x} {f} {c red}"},
        {"{i star.png 3 5}", "{i star.png 3 5}"},  // index outside the strip
        {"{f -1}x", "{f -1}x"},
        {"unclosed {f 2", "unclosed {f 2"},
        // Extra closing tags do no harm.
        {"{/f}{/c}x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Describe(ParseFormattedText(QString::fromUtf8(c.text))),
                  QString::fromUtf8(c.runs));
    }
}

TEST(FormattedTextTest, PlainTextDropsTags) {
    EXPECT_EQ(FormattedPlainText(QStringLiteral("{f 3}a{/f}{n}<b>b</b>")), QStringLiteral("a\nb"));
}

TEST(FormattedTextTest, WrapsAtWidthAndMeasuresLines) {
    TextResources res;
    // The font number is ignored, so each run is measured in the same 14 pixel font. Its real
    // widths depend on the machine, hence the relative checks below.
    res.font = [](int) {
        QFont f;
        f.setPixelSize(14);
        return f;
    };
    const auto runs = ParseFormattedText(QStringLiteral("one two three four five six seven"));
    const QSize single = MeasureFormattedText(runs, res, 0, false);
    // Half the one-line width cannot hold the text on one line, so at least two lines, and twice
    // the height, must result.
    const QSize wrapped = MeasureFormattedText(runs, res, single.width() / 2, true);
    EXPECT_LE(wrapped.width(), single.width() / 2);
    EXPECT_GE(wrapped.height(), single.height() * 2);
    // Chinese breaks between characters.
    const auto cjk = ParseFormattedText(QStringLiteral("这是一个很长的中文句子需要换行显示"));
    const QSize one = MeasureFormattedText(cjk, res, 0, false);
    // The sentence has no spaces, so breaking at spaces alone would leave one line; a third of the
    // width needs at least three.
    EXPECT_GE(MeasureFormattedText(cjk, res, one.width() / 3, true).height(), one.height() * 3);
}

TEST(AttributeValueTest, ColoursRectsAndLists) {
    EXPECT_EQ(ParseColor(QStringLiteral("#FF0000")), QColor(255, 0, 0));
    // With eight digits the first pair is alpha: 0x80 is 128. In the next check alpha is 0xFF,
    // which equals an opaque QColor.
    EXPECT_EQ(ParseColor(QStringLiteral("#80FF0000")), QColor(255, 0, 0, 128));
    EXPECT_EQ(ParseColor(QStringLiteral("0xFF00A2E8")), QColor(0, 0xA2, 0xE8));
    EXPECT_FALSE(ParseColor(QStringLiteral("red")).isValid());
    EXPECT_FALSE(ParseColor(QStringLiteral("#12345")).isValid());
    bool ok = false;
    EXPECT_EQ(ParseRect(QStringLiteral("10,20,110,70"), &ok), QRect(10, 20, 100, 50));
    EXPECT_TRUE(ok);
    // ok is still true from the parse above, so the parser must set it to false itself.
    ParseRect(QStringLiteral("1,2"), &ok);
    EXPECT_FALSE(ok);
    const auto list = ParseAttributeList(QStringLiteral(
        "thumbnormalimage=\"file='scroll.png' corner='0,8,0,8'\" showbutton1='false'"));
    ASSERT_EQ(list.size(), 2u);
    // The single quotes inside the double-quoted value stay, so the value is itself a complete
    // image description.
    EXPECT_EQ(list[0].second, QStringLiteral("file='scroll.png' corner='0,8,0,8'"));
    EXPECT_EQ(list[1].first, QStringLiteral("showbutton1"));
}

}  // namespace
}  // namespace vobi
