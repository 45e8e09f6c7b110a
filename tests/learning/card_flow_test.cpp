/*
 * Drives a StudyCard against a real StudySession, with the tests calling Tick in place of a
 * running timer. The card changes the session it is given, so the tests look both at the
 * CardUpdate a call returns and at the session's mode, noMistake and mastered. Step 0 has no
 * options, steps 1 and 2 offer a choice, and step 3 asks for the spelling. The card asks for the
 * next word through nextWord; the test itself then calls NextWord on the session.
 */
#include "learning/card_flow.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

class CardFlowTest : public ::testing::Test {
protected:
    void SetUp() override { session_.StartUnit(words_, 1, 1); }
    QString RightOption() const { return OptionName(card_.choice().right); }
    // Takes the first enabled slot that is not the right one, and gives an empty name when there
    // is none.
    QString WrongOption() const {
        for (int slot = 0; slot < 4; ++slot) {
            if (slot != card_.choice().right && card_.choice().enabled[slot]) {
                return OptionName(slot);
            }
        }
        return {};
    }
    // Ticks a timer until the card acts; returns that update and the number of ticks.
    CardUpdate TickUntilDone(int id, int* ticks) {
        *ticks = 0;
        CardUpdate update;
        do {
            update = card_.Tick(id);
            // The limit of ten ticks ends the loop for a card that never stops its timer, where
            // the test would otherwise hang.
            ++*ticks;
        } while (update.stopTimer == 0 && *ticks < 10);
        return update;
    }

    const QStringList words_{QStringLiteral("apple"), QStringLiteral("banana"),
                             QStringLiteral("cat"), QStringLiteral("dog")};
    StudySession session_;
    // A fixed seed makes the shuffling repeat from run to run; the tests still find options
    // through choice().right and not by a fixed slot.
    std::mt19937 random_{11};
    // Declared last because its initializer uses session_ and random_, and members are built in
    // order of declaration. The pool comes from a callback, so a call to it sees the session's
    // current word at that moment.
    StudyCard card_{session_, [this] { return ChoicePool(words_, session_.current, {}); },
                    [](const QString& w) { return QStringLiteral("M:") + w; }, random_};
};

TEST_F(CardFlowTest, AFlawlessWordGoesThroughAllStepsAndIsMastered) {
    CardUpdate u = card_.Drawn();
    EXPECT_TRUE(u.modeChanged);
    EXPECT_FALSE(u.optionsBuilt);
    EXPECT_EQ(session_.mode, 0);
    EXPECT_FALSE(card_.Choose(QStringLiteral("TipA")).playMark);  // no options in step 0

    u = card_.NextStep();
    EXPECT_EQ(session_.mode, 1);
    ASSERT_TRUE(u.optionsBuilt);
    // The "M:" prefix shows that step 1 offers meanings; step 2 below offers the words themselves,
    // so its right text is plain "apple".
    EXPECT_EQ(card_.choice().texts[card_.choice().right], QStringLiteral("M:apple"));

    u = card_.Choose(RightOption());
    EXPECT_EQ(u.choiceMark, CardUpdate::Mark::Right);
    EXPECT_TRUE(u.hideNextMode && u.playMark && u.markRight);
    EXPECT_EQ(u.startTimer, StepTimers::kChoiceTimer);
    int ticks = 0;
    u = TickUntilDone(StepTimers::kChoiceTimer, &ticks);
    // Four ticks in two seconds here and three in one and a half below both make a tick half a
    // second.
    EXPECT_EQ(ticks, 4);  // two seconds
    EXPECT_EQ(session_.mode, 2);
    EXPECT_TRUE(u.showNextMode && u.optionsBuilt);
    EXPECT_EQ(card_.choice().texts[card_.choice().right], QStringLiteral("apple"));

    card_.Choose(RightOption());
    TickUntilDone(StepTimers::kChoiceTimer, &ticks);
    EXPECT_EQ(session_.mode, 3);

    u = card_.ConfirmSpelling(QStringLiteral("apple"));
    EXPECT_EQ(u.spellingMark, CardUpdate::Mark::Right);
    EXPECT_EQ(u.startTimer, StepTimers::kSpellingTimer);
    u = TickUntilDone(StepTimers::kSpellingTimer, &ticks);
    EXPECT_EQ(ticks, 3);  // one and a half seconds
    EXPECT_TRUE(u.nextWord);
    EXPECT_EQ(session_.NextWord(false).kind, SessionStep::Kind::ShowWord);
    EXPECT_TRUE(session_.mastered[0]);
}

TEST_F(CardFlowTest, MistakesAndSkippedStepsCostTheMastery) {
    card_.Drawn();
    card_.NextStep();
    CardUpdate u = card_.Choose(WrongOption());
    EXPECT_EQ(u.choiceMark, CardUpdate::Mark::Wrong);
    EXPECT_TRUE(u.playMark);
    EXPECT_FALSE(u.markRight);
    // A wrong choice starts no timer, so the card does not move on by itself.
    EXPECT_EQ(u.startTimer, 0);
    EXPECT_FALSE(session_.noMistake);

    // A new card starts clean; "NextMode" twice reaches step 2 without answering step 1.
    session_.NextWord(false);
    card_.Drawn();
    EXPECT_TRUE(session_.noMistake);
    card_.NextStep();
    card_.NextStep();
    EXPECT_EQ(session_.mode, 2);
    card_.NextStep();
    // "Banana" differs from "banana" only in case: it counts as a mistake, but caseHint is set.
    // The correct second try still finishes the word, yet mastered[1] stays false.
    u = card_.ConfirmSpelling(QStringLiteral("Banana"));
    EXPECT_EQ(u.spellingMark, CardUpdate::Mark::Wrong);
    EXPECT_TRUE(u.caseHint);
    EXPECT_FALSE(session_.noMistake);
    card_.ConfirmSpelling(QStringLiteral("banana"));
    int ticks = 0;
    EXPECT_TRUE(TickUntilDone(StepTimers::kSpellingTimer, &ticks).nextWord);
    session_.NextWord(false);
    EXPECT_FALSE(session_.mastered[1]);
}

TEST_F(CardFlowTest, HardWordCardKeepsItsStep) {
    card_.Drawn();
    card_.NextStep();
    card_.NextStep();
    session_.StartHardWords({QStringLiteral("cat"), QStringLiteral("dog")});
    // The two NextStep calls left the mode at 2. Drawn(true) keeps it and builds the options at
    // once for "cat", the first hard word, while Drawn() in the first test goes to step 0 without
    // options.
    const CardUpdate u = card_.Drawn(true);
    EXPECT_EQ(session_.mode, 2);
    EXPECT_TRUE(u.optionsBuilt);
    EXPECT_EQ(card_.choice().words[card_.choice().right], QStringLiteral("cat"));
}

TEST_F(CardFlowTest, StrayTimerTicksOnlyStopTheTimer) {
    // No spelling was confirmed, so this tick must not lead to the next word.
    const CardUpdate u = card_.Tick(StepTimers::kSpellingTimer);
    EXPECT_FALSE(u.nextWord || u.modeChanged);
    EXPECT_EQ(u.stopTimer, StepTimers::kSpellingTimer);
}

}  // namespace
}  // namespace vobi
