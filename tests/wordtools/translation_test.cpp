// The translation request address and the reading of the service's replies.

#include "wordtools/translation.h"
#include "wordtools/word_tool_settings.h"

#include "platform/profile.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Wraps a body in the envelope of a well-formed reply. Cases about cut or foreign replies pass
// their text without it.
QString Reply(const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<result>\n") + body +
           QStringLiteral("</result>\n");
}

// Has four explanations, one more than the parser keeps, so the fourth must not show up in the
// composed text.
const QString kAppleFull = Reply(QStringLiteral(
    "<errorCode>0</errorCode>\n<query><![CDATA[apple]]></query>\n"
    "<translation><paragraph><![CDATA[苹果]]></paragraph></translation>\n"
    "<basic>\n<phonetic><![CDATA[ˈæpəl]]></phonetic>\n<explains>\n"
    "<ex><![CDATA[n. 苹果]]></ex>\n<ex><![CDATA[n. 苹果树]]></ex>\n"
    "<ex><![CDATA[n. 苹果色]]></ex>\n<ex><![CDATA[n. 第四条]]></ex>\n</explains>\n</basic>\n"));

// Runs each reply through the parser and, for results, through the composer. Only a readable
// non-zero error code, the text "no query" or an empty reply leads to another kind; everything
// else counts as a result, even if nothing can be read from it and the text is just two line ends.
TEST(TranslationReplyTest, ReadsRepliesOfEveryShape) {
    using Kind = TranslationReply::Kind;
    // Long enough that the composed text leaves out the query together with its line. An empty
    // query, by contrast, still leaves an empty first line.
    const QString longQuery(60, u'a');
    // A field that does not apply to the case's kind is filled with 0 or an empty string and is
    // not compared.
    struct Case {
        const char* name;
        QString reply;
        Kind kind;
        int errorNumber;  // for errors
        QString text;     // composed, for results
    };
    // The composed text is the query, the phonetic in brackets if its tag is present, a line end,
    // the translation, and then one line per non-empty explanation. Query and translation are the
    // first and second CDATA sections, found by position, so they are read even without their
    // tags. A section ends at "]]>", which is why "美 [x]" keeps its own bracket. An unterminated
    // section counts as empty, and explanations without a closing tag are read to the end of the
    // text.
    const Case cases[] = {
        {"full", kAppleFull, Kind::Result, 0,
         QStringLiteral("apple   [ˈæpəl]   \n苹果\nn. 苹果\nn. 苹果树\nn. 苹果色\n")},
        {"no phonetic, no explains",
         Reply(QStringLiteral("<errorCode>0</errorCode><query><![CDATA[good morning]]></query>"
                              "<translation><paragraph><![CDATA[早上好]]></paragraph>"
                              "</translation>")),
         Kind::Result, 0, QStringLiteral("good morning\n早上好\n")},
        {"long query not repeated",
         Reply(QStringLiteral("<errorCode>0</errorCode><query><![CDATA[") + longQuery +
               QStringLiteral("]]></query><translation><![CDATA[x]]></translation>")),
         Kind::Result, 0, QStringLiteral("x\n")},
        {"explains without phonetic",
         Reply(QStringLiteral("<errorCode>0</errorCode><query><![CDATA[cat]]></query>"
                              "<translation><![CDATA[猫]]></translation><explains>"
                              "<ex><![CDATA[n. 猫]]></ex><ex><![CDATA[]]></ex></explains>")),
         Kind::Result, 0, QStringLiteral("cat\n猫\nn. 猫\n")},
        {"CDATA after </explains> is not an explanation",
         Reply(QStringLiteral("<errorCode>0</errorCode><query><![CDATA[a]]></query>"
                              "<translation><![CDATA[b]]></translation><explains>"
                              "<ex><![CDATA[c]]></ex></explains><web><![CDATA[d]]></web>")),
         Kind::Result, 0, QStringLiteral("a\nb\nc\n")},
        {"phonetic ending in a bracket",
         Reply(QStringLiteral("<errorCode>0</errorCode><query><![CDATA[a]]></query>"
                              "<translation><![CDATA[b]]></translation>"
                              "<phonetic><![CDATA[美 [x]]]></phonetic>")),
         Kind::Result, 0, QStringLiteral("a   [美 [x]]   \nb\n")},
        {"error 20", Reply(QStringLiteral("<errorCode>20</errorCode>\n")), Kind::Error, 20, {}},
        {"error 50 with blanks",
         Reply(QStringLiteral("<errorCode> 50 </errorCode>")),
         Kind::Error,
         50,
         {}},
        {"no query", QStringLiteral("no query"), Kind::NoQuery, 30, {}},
        {"empty", QString(), Kind::Empty, 0, {}},
        {"pseudo-reply 12002", QStringLiteral("12002"), Kind::Result, 0, QStringLiteral("\n\n")},
        {"pseudo-reply 12007", QStringLiteral("12007"), Kind::Result, 0, QStringLiteral("\n\n")},
        {"unterminated error code", QStringLiteral("<errorCode>20"), Kind::Result, 0,
         QStringLiteral("\n\n")},
        {"unreadable error code", Reply(QStringLiteral("<errorCode>x</errorCode>")), Kind::Result,
         0, QStringLiteral("\n\n")},
        {"unterminated query CDATA",
         QStringLiteral("<errorCode>0</errorCode><query><![CDATA[apple"), Kind::Result, 0,
         QStringLiteral("\n\n")},
        {"unterminated translation",
         QStringLiteral("<errorCode>0</errorCode><![CDATA[apple]]><![CDATA[苹"), Kind::Result, 0,
         QStringLiteral("apple\n\n")},
        {"phonetic tag without section",
         QStringLiteral("<errorCode>0</errorCode><![CDATA[a]]><![CDATA[b]]><phonetic>"),
         Kind::Result, 0, QStringLiteral("a   []   \nb\n")},
        {"explains without end",
         QStringLiteral("<errorCode>0</errorCode><![CDATA[a]]><![CDATA[b]]><explains>"
                        "<![CDATA[c]]><![CDATA[d]]"),
         Kind::Result, 0, QStringLiteral("a\nb\nc\nd\n")},
    };
    for (const Case& c : cases) {
        // Adds the case's name to failure messages, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        const TranslationReply r = ParseTranslationReply(c.reply);
        EXPECT_EQ(r.kind, c.kind);
        // "no query" carries no code of its own and is reported as number 30.
        if (c.kind == Kind::Error || c.kind == Kind::NoQuery) {
            EXPECT_EQ(TranslationErrorNumber(r), c.errorNumber);
        }
        if (c.kind == Kind::Result) {
            EXPECT_EQ(ComposeTranslationText(r), c.text);
        }
    }
    const TranslationReply full = ParseTranslationReply(kAppleFull);
    // These flags follow the tags, which is how the composer can print empty brackets for a
    // phonetic tag without content.
    EXPECT_TRUE(full.hasPhonetic);
    EXPECT_TRUE(full.hasExplanations);
    EXPECT_EQ(full.query, QStringLiteral("apple"));
    // Index 2 is the last explanation kept.
    EXPECT_EQ(full.explanations[2], QStringLiteral("n. 苹果色"));  // the fourth is dropped
}

TEST(TranslationReplyTest, HugeAndBrokenRepliesAreSafe) {
    // Gives 600,000 characters of section openings without a single end. Searching to the end of
    // the text again from each opening would make the time grow with the square of the length.
    QString huge = QStringLiteral("<errorCode>0</errorCode><explains>");
    for (int i = 0; i < 100000; ++i) {
        huge += QStringLiteral("CDATA[");
    }
    const TranslationReply r = ParseTranslationReply(huge);
    EXPECT_EQ(r.kind, TranslationReply::Kind::Result);
    // No section is ever closed, so the query and the explanations must stay empty instead of
    // taking up the rest of the text.
    EXPECT_TRUE(r.query.isEmpty());
    EXPECT_TRUE(r.explanations[0].isEmpty());
    // Markers that are cut off, empty or in reverse order. An end found before its start must not
    // produce a negative length, and an error code without digits is not an error.
    for (const char* broken : {"CDATA[", "]]CDATA[", "<phonetic>CDATA[x", "<explains></explains>",
                               "<errorCode>", "<errorCode></", "</explains><explains>"}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(ParseTranslationReply(QString::fromLatin1(broken)).kind,
                  TranslationReply::Kind::Result);
    }
}

TEST(TranslationRequestTest, EscapesTheInput) {
    // Apostrophe and exclamation mark stay as they are, while a blank becomes %20 and not "+".
    EXPECT_EQ(EscapeTranslationQuery(QStringLiteral("don't stop!")), "don't%20stop!");
    // These characters have a meaning inside an address and would otherwise end the query value or
    // change it.
    EXPECT_EQ(EscapeTranslationQuery(QStringLiteral("a&b=c+d#e?f")), "a%26b%3dc%2bd%23e%3ff");
    EXPECT_EQ(EscapeTranslationQuery(QStringLiteral("50% (x*y)-z._~/:")), "50%25%20(x*y)-z._~/:");
    // Other characters are escaped byte by byte from their UTF-8 form with lower-case hex digits,
    // so each of these two takes nine characters.
    EXPECT_EQ(EscapeTranslationQuery(QStringLiteral("苹果")), "%e8%8b%b9%e6%9e%9c");
    // Cut at the limit on a character boundary, never inside an escape.
    const QByteArray cut = EscapeTranslationQuery(QString(400, u'a') + QString(300, u'é'));
    EXPECT_LE(cut.size(), kMaxEscapedQuery);
    // Each "a" takes one byte and each "é" six, as %c3%a9. After 400 bytes of "a",
    // (kMaxEscapedQuery - 400) / 6 whole "é" fit, and the integer division drops the one that
    // would be cut. Uncut, the input would need 400 + 300 * 6 = 2200 bytes.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(cut)),
              QString(400, u'a') + QString((kMaxEscapedQuery - 400) / 6, u'é'));
    // The query comes last and is the only part shown here that needs escaping.
    EXPECT_EQ(TranslationRequestUrl(QStringLiteral("http://h:1"), QStringLiteral("4613502846"),
                                    QStringLiteral("ice cream")),
              QStringLiteral("http://h:1/openapi.do?keyfrom=lantor&key=4613502846&type=data&"
                             "doctype=xml&version=1.1&q=ice%20cream"));
}

TEST(WordToolSettingsTest, DefaultsKeysAndShareAddresses) {
    test::TempFolder folder;
    const QString ini = folder.file(QStringLiteral("config.ini"));
    // The file does not exist yet, so every value read here is a built-in default.
    const WordToolSettings defaults = LoadWordToolSettings(ini);
    EXPECT_EQ(defaults.translateKey, QStringLiteral("4613502846"));
    EXPECT_TRUE(defaults.onlineCheckUrl.isEmpty());
    // Only two keys are written; shareSina is compared below to show that the others keep their
    // defaults.
    WriteProfileString(ini, QStringLiteral("WordTools"), QStringLiteral("TranslateKey"),
                       QStringLiteral("123"));
    WriteProfileString(ini, QStringLiteral("WordTools"), QStringLiteral("ShareQQ"),
                       QStringLiteral("http://s/share?t={title}&k=1"));
    const WordToolSettings read = LoadWordToolSettings(ini);
    EXPECT_EQ(read.translateKey, QStringLiteral("123"));
    EXPECT_EQ(read.shareSina, defaults.shareSina);
    // The title replaces {title} in place and the rest of the address stays. Its "&" becomes %26,
    // so it cannot start a parameter of its own next to the real "&k=1". The hex digits are
    // upper-case here, unlike in the translation query.
    EXPECT_EQ(ShareAddress(read.shareQQ, QStringLiteral("我把“a&b”加入了 #1")),
              QStringLiteral("http://s/share?t=%E6%88%91%E6%8A%8A%E2%80%9Ca%26b%E2%80%9D%E5%8A%A0"
                             "%E5%85%A5%E4%BA%86%20%231&k=1"));
    // An address without the placeholder gets the escaped title appended as a "title" parameter.
    EXPECT_EQ(ShareAddress(QStringLiteral("http://s/p"), QStringLiteral("a b")),
              QStringLiteral("http://s/p?title=a%20b"));
}

}  // namespace
}  // namespace vobi
