/*
 * Drives StudySession through the sequence a page follows: start a list, report the card as drawn,
 * move, and report again. A move returns a SessionStep that tells the caller what to do next,
 * while the session itself holds the position and the shown and mastered marks. Buttons and
 * WordListTexts are derived from that state, so the tests ask for them again after a move. No file
 * or database is needed.
 */
#include "learning/study_session.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

const QStringList kFive{QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cat"),
                        QStringLiteral("dog"), QStringLiteral("egg")};
// Stands in the word list in place of the word on the card, so the list does not give away its
// spelling. Taken from the constant itself, so the tests follow a change of the text.
const QString kHidden = QString::fromUtf16(kHiddenWordText);

// Starts a unit and reports its first card as drawn, which leaves the first shown mark set and
// word 1 as the current one.
StudySession UnitOfFive(int unit = 1, int units = 3) {
    StudySession s;
    s.StartUnit(kFive, unit, units);
    s.CardDrawn();
    return s;
}

TEST(StudySession, OpeningAUnitOfFive) {
    const StudySession s = UnitOfFive();
    EXPECT_EQ(s.WordListTexts(),
              (QStringList{kHidden, QStringLiteral("banana"), QStringLiteral("cat"),
                           QStringLiteral("dog"), QStringLiteral("egg")}));
    const StudyButtons b = s.Buttons();
    EXPECT_FALSE(b.lastG);
    EXPECT_TRUE(b.nextG);
    EXPECT_FALSE(b.studyOk);
    EXPECT_TRUE(b.chsbook);
    EXPECT_FALSE(b.returnS);
    EXPECT_EQ(s.CurrentWord(), QStringLiteral("apple"));
    EXPECT_EQ(s.shown, (std::vector<bool>{true, false, false, false, false}));
}

TEST(StudySession, NextOnWordFourOfFiveReachesTheLastWord) {
    StudySession s = UnitOfFive();
    // List rows and previousIndex count from 0, while current counts from 1: row 3 is word 4,
    // "dog", and the next step leads to current 5.
    s.SelectListWord(3);
    s.CardDrawn();
    const SessionStep step = s.NextWord(true);
    EXPECT_EQ(step.kind, SessionStep::Kind::ShowWord);
    EXPECT_EQ(step.previousIndex, 3);
    // Leaving word 4 means four words have been studied; the caller is to raise the stored count
    // to that number.
    EXPECT_EQ(step.raiseStudiedCount, 4);
    EXPECT_EQ(s.current, 5);
    const StudyButtons b = s.Buttons();
    EXPECT_FALSE(b.nextG);
    EXPECT_TRUE(b.studyOk);
    EXPECT_TRUE(b.lastG);
    EXPECT_EQ(RaisedStudiedCount(2, 4), 4);
    EXPECT_EQ(RaisedStudiedCount(5, 4), 5);  // never lowered

    s.CardDrawn();
    EXPECT_EQ(s.NextWord(false).kind, SessionStep::Kind::FinishUnit);
    // Finishing does not move the position, so the last word stays on the card.
    EXPECT_EQ(s.current, 5);
}

TEST(StudySession, BackToWordOne) {
    StudySession s = UnitOfFive();
    s.NextWord(true);
    s.CardDrawn();
    const SessionStep step = s.PreviousWord(true);
    EXPECT_EQ(step.kind, SessionStep::Kind::ShowWord);
    EXPECT_EQ(step.previousIndex, 1);
    // Going back asks for no change of the studied count, which -1 expresses.
    EXPECT_EQ(step.raiseStudiedCount, -1);
    EXPECT_FALSE(s.Buttons().lastG);
    EXPECT_EQ(s.WordListTexts().mid(0, 2), (QStringList{kHidden, QStringLiteral("banana")}));
    EXPECT_EQ(s.PreviousWord(false).kind, SessionStep::Kind::None);
}

TEST(StudySession, MasteryDependsOnHowTheWordIsLeft) {
    struct Case {
        const char* name;
        bool mistake;
        bool byNavigation;
        bool mastered;
    };
    // Mastery takes both a pass without a mistake and an automatic step; either a mistake or
    // navigating by hand is enough to withhold it.
    const Case cases[] = {
        {"automatic step after a flawless pass", false, false, true},
        {"NextG after a flawless pass", false, true, false},
        {"arrow key after a mistake", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudySession s = UnitOfFive();
        if (c.mistake) {
            s.Mistake();
        }
        s.NextWord(c.byNavigation);
        EXPECT_EQ(s.mastered[0], c.mastered);
    }
    // Leaving through the word list never masters.
    StudySession s = UnitOfFive();
    s.SelectListWord(2);
    EXPECT_FALSE(s.mastered[0]);
    // Coming back to a mastered word clears its mark until it is left again.
    s = UnitOfFive();
    s.NextWord(false);
    s.CardDrawn();
    ASSERT_TRUE(s.mastered[0]);
    s.PreviousWord(true);
    EXPECT_FALSE(s.mastered[0]);
}

TEST(StudySession, NotMasteredWordsAreStudiedAgainWithTheShownMarksKept) {
    StudySession s = UnitOfFive();
    // Four automatic steps lead from "apple" to "egg". The mistake falls on i = 1, "banana", so
    // apple, cat and dog are mastered.
    for (int i = 0; i < 4; ++i) {
        if (i == 1) {
            s.Mistake();
        }
        s.NextWord(false);
        s.CardDrawn();
    }
    s.CollectNotMastered();  // banana (mistake) and egg (still on the card)
    EXPECT_EQ(s.notMastered, (QStringList{QStringLiteral("banana"), QStringLiteral("egg")}));
    ASSERT_TRUE(s.StartNotMastered());
    EXPECT_EQ(s.wordCount, 2);
    EXPECT_EQ(s.current, 1);
    EXPECT_EQ(s.mastered, (std::vector<bool>{false, false}));
    // The mastered marks are rebuilt for the two repeated words, but the shown marks still
    // describe the five words of the unit.
    EXPECT_EQ(s.shown, (std::vector<bool>(5, true)));
    EXPECT_FALSE(s.hardWordMode);
}

TEST(StudySession, HardWordModeEndsWithTheQuestion) {
    StudySession s = UnitOfFive();
    s.StartHardWords({QStringLiteral("ice"), QStringLiteral("cream")});
    s.CardDrawn(true);
    StudyButtons b = s.Buttons();
    EXPECT_TRUE(b.returnS);
    EXPECT_FALSE(b.chsbook);
    EXPECT_FALSE(b.unitButtons);
    // Row 1 is the last of the two hard words. NextG stays on there because the next step asks
    // whether to start over, and does not finish a unit.
    EXPECT_EQ(s.SelectListWord(1).kind, SessionStep::Kind::ShowWord);
    b = s.Buttons();
    EXPECT_TRUE(b.nextG);  // the last hard word shows "NextG", not "StudyOk"
    EXPECT_FALSE(b.studyOk);
    const SessionStep step = s.NextWord(true);
    EXPECT_EQ(step.kind, SessionStep::Kind::AskRestartHardWords);
    EXPECT_EQ(s.current, 2);           // "No" leaves the card as it is
    EXPECT_EQ(s.mastered.size(), 5u);  // the unit's marks are kept
    EXPECT_EQ(s.shown.size(), 5u);
}

TEST(StudySession, UnitButtonsAtTheEnds) {
    struct Case {
        int unit;
        int units;
        bool lastD;
        bool nextD;
    };
    // The first unit has nothing before it and the last nothing after it; a single unit is both,
    // so neither button is on.
    for (const Case& c : {Case{1, 3, false, true}, Case{2, 3, true, true}, Case{3, 3, true, false},
                          Case{1, 1, false, false}}) {
        const StudyButtons b = UnitOfFive(c.unit, c.units).Buttons();
        EXPECT_EQ(b.lastD, c.lastD) << c.unit;
        EXPECT_EQ(b.nextD, c.nextD) << c.unit;
    }
}

TEST(StudySession, EmptyUnitOffersOnlyTheBookChooser) {
    StudySession s;
    s.StartUnit({}, 1, 3);
    const StudyButtons b = s.Buttons();
    EXPECT_FALSE(b.lastG || b.nextG || b.studyOk);
    EXPECT_TRUE(b.chsbook);
    EXPECT_TRUE(b.chooseBookHint);
    // With no words every move must be a plain None, and even row 0 cannot be selected, so no mark
    // is looked up in an empty list.
    EXPECT_EQ(s.NextWord(false).kind, SessionStep::Kind::None);
    EXPECT_EQ(s.PreviousWord(false).kind, SessionStep::Kind::None);
    EXPECT_EQ(s.SelectListWord(0).kind, SessionStep::Kind::None);
    EXPECT_TRUE(s.CurrentWord().isEmpty());
}

// The first word is also the last, so StudyOk takes the place of NextG from the start.
TEST(StudySession, OneWordUnitIsAlsoItsLastWord) {
    StudySession s;
    s.StartUnit({QStringLiteral("hat")}, 1, 1);
    const StudyButtons b = s.Buttons();
    EXPECT_FALSE(b.nextG);
    EXPECT_TRUE(b.studyOk);
}

}  // namespace
}  // namespace vobi
