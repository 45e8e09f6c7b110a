/*
 * Covers the rules of the written and listening tests: how many questions are drawn and in which
 * order, which type a question has, how its options and texts are built, and how answers and time
 * add up to a score. The drawing functions take their random source as an argument, so a test
 * passes a seeded engine to check properties over many runs, or a script to fix an exact result.
 * TestProgress is driven by hand, tick by tick, in place of timers.
 */
#include "learning/write_test.h"
#include "learning/listen_test.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// A scripted random source: hands out the given values in turn (each taken modulo n), then
// zeros.
RandomIndex Script(QList<int> values) {
    // The list is held by a shared pointer so that copies of the returned function go on through
    // the same values instead of each starting over. While values are left, n must not be 0
    // because of the modulo.
    auto left = std::make_shared<QList<int>>(std::move(values));
    return [left](int n) { return left->isEmpty() ? 0 : left->takeFirst() % n; };
}

TEST(WriteTestOrder, DrawsDistinctPositionsLimitedByWordsAndThirty) {
    struct Case {
        int setting, available, expected;
    };
    // The result is the smallest of the setting, the available words and 30: 50 and 45 give 30. A
    // setting of zero or less gives no questions.
    for (const Case& c : {Case{20, 12, 12}, Case{20, 40, 20}, Case{50, 45, 30}, Case{20, 0, 0},
                          Case{0, 10, 0}, Case{-3, 10, 0}}) {
        EXPECT_EQ(LimitTestCount(c.setting, c.available), c.expected)
            << c.setting << " " << c.available;
    }
    std::mt19937 engine(7);
    const QList<int> order = DrawOrder(12, LimitTestCount(20, 12), RandomIndexFrom(engine));
    ASSERT_EQ(order.size(), 12);
    EXPECT_EQ(QSet<int>(order.begin(), order.end()).size(), 12);
    for (int p : order) {
        EXPECT_TRUE(p >= 0 && p < 12);
    }
    // A source that always says 0 still gives distinct positions (no endless redraw).
    EXPECT_EQ(DrawOrder(4, 4, [](int) { return 0; }), QList<int>({0, 1, 2, 3}));
    // Each draw picks among the positions still left: 4 from 0..4, then index 0 of 0..3 is 0, then
    // index 2 of the remaining 1, 2, 3 is 3.
    EXPECT_EQ(DrawOrder(5, 3, Script({4, 0, 2})), QList<int>({4, 0, 3}));
    EXPECT_TRUE(DrawPermutation(0, Script({})).isEmpty());
}

TEST(WriteTestQuestion, TypeRule) {
    struct Case {
        int drawn;
        bool british;
        int words;
        int expected;
    };
    // A draw of 0 means a choice question with british set and spelling without it, and a draw of
    // 1 means choice with british unset. Too few words force spelling: draw 0 with british gives
    // choice for 12 words but spelling for none, and 5 words are enough for choice.
    for (const Case& c :
         {Case{0, true, 12, kChoice}, Case{0, false, 12, kSpelling}, Case{1, false, 12, kChoice},
          Case{1, true, 4, kSpelling}, Case{1, false, 5, kChoice}, Case{0, true, 0, kSpelling}}) {
        EXPECT_EQ(WriteQuestionTypeFor(c.drawn, c.british, c.words), c.expected)
            << c.drawn << c.british << c.words;
    }
}

TEST(WriteTestQuestion, SpellingPromptLines) {
    const QString long49 = QString(49, u'x');
    const QString long51 = QString(51, u'y');
    struct Case {
        QString meaning, expected;
    };
    // The first "&" becomes a line break and the second ends the text, so at most two meanings are
    // shown.
    for (const Case& c : {
             Case{"苹果", "苹果"},
             Case{"苹果&苹果树", "苹果\n苹果树"},
             Case{"a&b&c", "a\nb"},
             Case{"a&b&c&d", "a\nb"},
             // the second "&" at position 50: still two lines; at 52: the first part only
             Case{"a&" + long49.left(48) + "&c", "a\n" + long49.left(48)},
             Case{"a&" + long51 + "&c", "a"},
         }) {
        EXPECT_EQ(SpellingPrompt(c.meaning), c.expected) << c.meaning.toStdString();
    }
    EXPECT_EQ(CutAtAmpersand("猫&小猫"), "猫");
    EXPECT_EQ(CutAtAmpersand("猫"), "猫");
}

TEST(WriteTestQuestion, OptionsAreDistinctAndNeverLoopOnSmallPools) {
    const QStringList pool = {"apple", "banana", "cat", "dog", "egg", "fish"};
    for (int seed = 0; seed < 50; ++seed) {
        std::mt19937 engine(static_cast<unsigned>(seed));
        // The seed also moves the right answer through all four slots.
        const int right = seed % 4;
        const auto picks =
            DrawOptionPositions(pool, "cat", right, WriteChoiceLimit(6), RandomIndexFrom(engine));
        EXPECT_EQ(picks[static_cast<std::size_t>(right)], kRightOption);
        // Starting with the right answer makes a drawn "cat" count as a repeat too.
        QSet<QString> texts{"cat"};
        for (int i = 0; i < 4; ++i) {
            if (i == right) {
                continue;
            }
            const int p = picks[static_cast<std::size_t>(i)];
            // Must hold before pool.at(p) is used below, since a slot can also carry a marker
            // instead of a pool position.
            ASSERT_GE(p, 0);
            EXPECT_FALSE(texts.contains(pool.at(p))) << "repeated " << pool.at(p).toStdString();
            texts.insert(pool.at(p));
        }
    }
    // Two other distinct words (one of them twice): two options, the third slot stays empty.
    const auto small =
        DrawOptionPositions({"cat", "dog", "dog", "egg", "cat"}, "cat", 0, -1, Script({}));
    EXPECT_EQ(small[0], kRightOption);
    // The script is empty, so each draw takes index 0. The second "dog" and both entries of "cat"
    // are passed over, which leaves positions 1 and 3.
    EXPECT_EQ(QSet<int>({small[1], small[2]}), QSet<int>({1, 3}));
    EXPECT_EQ(small[3], kNoOption);
    // Only the first 49 of a large pool can be wrong options.
    QStringList big;
    for (int i = 0; i < 80; ++i) {
        big.append(QStringLiteral("w%1").arg(i));
    }
    // The limit is one less than the pool, because the right word takes one place, and at most 49:
    // 12 words give 11, both 50 and 80 give 49.
    EXPECT_EQ(WriteChoiceLimit(80), 49);
    EXPECT_EQ(WriteChoiceLimit(50), 49);
    EXPECT_EQ(WriteChoiceLimit(12), 11);
    for (int seed = 0; seed < 30; ++seed) {
        std::mt19937 engine(static_cast<unsigned>(seed));
        for (int p : DrawOptionPositions(big, "w0", 1, 49, RandomIndexFrom(engine))) {
            EXPECT_LE(p, 49);  // w1..w49 after w0 was taken out
        }
    }
}

TEST(WriteTestQuestion, AnswerTextsAndSpelling) {
    // Option letters count from 0, so 2 is C and, below, 1 is B.
    EXPECT_EQ(TestOptionLabel(2, "猫"), QString::fromUtf8("C：猫"));
    EXPECT_EQ(RightLetterMarkup(1),
              QString::fromUtf8("{f 4}正确答案： {f 3}{c #ff0000}B{/c}{/f}{/f}"));
    EXPECT_EQ(RightMeaningMarkup("a&b"), "{f 4}a\nb{/f}");
    EXPECT_EQ(SpellingAnswerMarkup("cat"),
              "{f 5}{c #00A2E8}Answer:{/c}{/f} {f 5}{c #ff0000}cat{/c}{/f}");
    EXPECT_TRUE(CheckSpellingAnswer("cat", "cat").right);
    // A word that differs only in case is still wrong, but it sets the hint. An empty answer is
    // wrong without a hint.
    const SpellingCheck upper = CheckSpellingAnswer("Cat", "cat");
    EXPECT_FALSE(upper.right);
    EXPECT_TRUE(upper.caseHint);
    const SpellingCheck empty = CheckSpellingAnswer("", "cat");
    EXPECT_FALSE(empty.right);
    EXPECT_FALSE(empty.caseHint);
}

TEST(WriteTestResult, GradingTable) {
    struct Case {
        int right, count, score, grade;
    };
    // The percentage is cut, not rounded: 2 of 3 gives 66. Grades change at 60 and 80, and a test
    // with no questions scores 0 instead of dividing by zero.
    for (const Case& c :
         {Case{59, 100, 59, 0}, Case{60, 100, 60, 1}, Case{79, 100, 79, 1}, Case{80, 100, 80, 2},
          Case{7, 10, 70, 1}, Case{10, 10, 100, 2}, Case{2, 3, 66, 1}, Case{0, 0, 0, 0}}) {
        EXPECT_EQ(TestScore(c.right, c.count), c.score);
        EXPECT_EQ(TestGrade(c.score), c.grade);
    }
}

TEST(WriteTestProgress, WrongThenRightCountsOnceAndTheTimersAddUp) {
    TestProgress p;
    p.order = {3, 1, 2};
    p.count = 3;
    p.Reset(20);
    // Question 1: 5 seconds pass, a wrong answer, then the right one.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(p.CountdownTick());
    }
    // The first answer settles the question. The second one only updates lastRight, so the
    // counters and the wrong list stay as they are.
    p.Evaluate(false, 20);
    p.Evaluate(true, 20);
    EXPECT_EQ(p.right, 0);
    EXPECT_EQ(p.wrong, 1);
    // The list keeps the value from order (3), not the question's index (0), so it can serve as an
    // order itself later on.
    EXPECT_EQ(p.wrongList, QList<int>({3}));
    EXPECT_EQ(p.secondsUsed, 5);
    EXPECT_TRUE(p.lastRight);
    // The pause clears "answered"; an answer during it still counts nothing.
    p.pauseTicks = kPauseTicks;
    EXPECT_FALSE(p.PauseTick());
    p.Evaluate(false, 20);
    EXPECT_EQ(p.wrong, 1);
    EXPECT_EQ(p.wrongList.size(), 1);
    EXPECT_TRUE(p.PauseTick());
    // Question 2: the countdown runs out.
    p.Next(20);
    int ticks = 0;
    // The tick that reaches zero returns true and ends the loop uncounted, so 20 seconds give 19
    // here.
    while (!p.CountdownTick()) {
        ++ticks;
    }
    EXPECT_EQ(ticks, 19);
    p.Evaluate(false, 20);
    // 5 seconds from the first question plus the full 20 of this one.
    EXPECT_EQ(p.secondsUsed, 25);
    // Question 3: right at once.
    p.Next(20);
    EXPECT_TRUE(p.IsLastQuestion());
    p.CountdownTick();
    p.Evaluate(true, 20);
    p.Finish();
    EXPECT_EQ(p.right, 1);
    EXPECT_EQ(p.wrong, 2);
    // One right answer of three gives 33, which is below 60 and so grade 0.
    EXPECT_EQ(p.score, 33);
    EXPECT_EQ(p.grade, 0);
    EXPECT_EQ(p.secondsUsed, 26);
    EXPECT_EQ(p.minutes(), 0);
    EXPECT_EQ(p.seconds(), 26);
    EXPECT_FALSE(p.running);
    // The wrong items become the next test.
    p.KeepWrongAsOrder();
    EXPECT_EQ(p.order, QList<int>({3, 1}));
    EXPECT_EQ(p.count, 2);
    EXPECT_TRUE(p.wrongList.isEmpty());
}

TEST(WriteTestReward, RequestNamesBookVolumeAndUnit) {
    EXPECT_EQ(TestRewardRequest(12, 1, 3), "test&name=12-1-3");
}

TEST(ListenTestQuestion, SentenceOptionsKeepTheirTranslations) {
    const QStringList en = {"Hi.", "Bye.", "Hello.", "Good morning.", "Hi."};
    const QStringList cn = {"嗨。", "再见。", "你好。", "早上好。", "嗨！"};
    // The list holds exactly four different sentences, so every slot must be filled whichever way
    // the draw goes.
    for (int seed = 0; seed < 20; ++seed) {
        std::mt19937 engine(static_cast<unsigned>(seed));
        const ListenQuestion q =
            BuildListenSentenceQuestion(en, cn, 2, seed % 4, RandomIndexFrom(engine));
        EXPECT_EQ(q.sentences[static_cast<std::size_t>(q.right)], "Hello.");
        QSet<QString> seen;
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(q.enabled[i]);
            EXPECT_FALSE(seen.contains(q.sentences[i]));
            seen.insert(q.sentences[i]);
            // "Hi." stands at 0 and 4 with different translations. indexOf finds the first, so the
            // option must carry the translation from position 0.
            EXPECT_EQ(cn.at(en.indexOf(q.sentences[i])), q.translations[i]);
        }
    }
    // Three words: the fourth option stays empty and disabled.
    const ListenQuestion w = BuildListenWordQuestion({"cat", "dog", "egg"}, "dog", 3, Script({}));
    // The right word keeps the slot it was given even when wrong options run short. The gap is
    // then slot 2, not the last one.
    EXPECT_EQ(w.words[3], "dog");
    EXPECT_FALSE(w.enabled[2]);
    EXPECT_TRUE(w.words[2].isEmpty());
    EXPECT_EQ(QSet<QString>({w.words[0], w.words[1]}), QSet<QString>({"cat", "egg"}));
}

}  // namespace
}  // namespace vobi
