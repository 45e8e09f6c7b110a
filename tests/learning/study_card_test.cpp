/*
 * Exercises the rules behind a study card: which panels a step shows, how a four-way choice is
 * built and answered, how a typed word is judged, when a step ends by itself, what the keys do and
 * how the texts are marked up. A choice flows from ChoicePool through BuildChoice into
 * AnswerChoice, and the right slot and the enabled flags travel along in the ChoiceSet. The random
 * draw takes a generator owned by the caller, so a seed fixes its outcome. StudySession keeps
 * noMistake across answers, so tests that judge separate answers start from a new session.
 */
#include "learning/study_card.h"

#include <QFont>
#include <QFontMetrics>
#include <QSet>

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(StudyCard, EachStepShowsItsPanels) {
    struct Row {
        int mode;
        bool word, meaningAsWord, cardPanel, choicePanel, spelling, next, photo, etoa, atoe,
            spellingMode;
        const char* checked;
        const char* focus;
        int kind;
    };
    // Values are matched to the fields of Row by position, so two swapped bools still compile and
    // merely test the wrong thing. Step 1 shows the word and has kind 2, step 2 shows the meaning
    // and has kind 1: BuildChoice below fills in meanings for 2 and words for 1, so the options
    // show the side the card leaves out.
    const Row rows[] = {
        {0, true, false, true, false, false, true, true, false, false, false, "ModeDef", "NextMode",
         0},
        {1, true, false, false, true, false, true, false, true, false, false, "ModeEtoA", "", 2},
        {2, false, true, false, true, false, true, true, true, true, false, "ModeAtoE", "", 1},
        {3, false, true, false, false, true, false, true, true, true, true, "ModePinXie", "Swrite",
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        const ModeView v = ViewForMode(r.mode);
        EXPECT_TRUE(v.valid);
        EXPECT_EQ(v.word, r.word);
        EXPECT_EQ(v.meaningAsWord, r.meaningAsWord);
        EXPECT_EQ(v.cardPanel, r.cardPanel);
        EXPECT_EQ(v.choicePanel, r.choicePanel);
        EXPECT_EQ(v.spellingPanel, r.spelling);
        EXPECT_EQ(v.nextStepPanel, r.next);
        EXPECT_EQ(v.photo, r.photo);
        EXPECT_FALSE(v.tipWrong);
        EXPECT_EQ(v.modeEtoAEnabled, r.etoa);
        EXPECT_EQ(v.modeAtoEEnabled, r.atoe);
        EXPECT_EQ(v.spellingModeEnabled, r.spellingMode);
        EXPECT_EQ(v.checkedOption, QLatin1String(r.checked));
        EXPECT_EQ(v.focus, QLatin1String(r.focus));
        EXPECT_EQ(v.optionKind, r.kind);
        // Not a column of the table because it follows from the step: the marks are hidden on the
        // plain card of step 0 and stay available in the other three.
        EXPECT_EQ(v.hideChoiceMarks, r.mode == 0);
    }
    // The steps run from 0 to 3; a number on either side comes back with valid unset, which a
    // caller has to check before using the view.
    EXPECT_FALSE(ViewForMode(4).valid);
    EXPECT_FALSE(ViewForMode(-1).valid);
}

// Two calls starting at 0 give 2, and 3 maps to itself, so a caller that keeps stepping stays on
// the spelling step and does not reach the invalid step 4.
TEST(StudyCard, NextModeTwiceSkipsTheFirstQuizAndStopsAtSpelling) {
    EXPECT_EQ(NextMode(NextMode(0)), 2);
    EXPECT_EQ(NextMode(3), 3);
}

QStringList Words(std::initializer_list<const char*> words) {
    QStringList list;
    for (const char* w : words) {
        list.append(QString::fromUtf8(w));
    }
    return list;
}

// The position given to ChoicePool counts from 1: position 3 of the ten words is "c", which is
// left out, so nine candidates remain for the three wrong options.
TEST(StudyCard, OptionsAreDistinctAndHoldTheRightAnswer) {
    const QStringList unit = Words({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    const QStringList pool = ChoicePool(unit, 3, {});
    EXPECT_EQ(pool.size(), 9);
    EXPECT_FALSE(pool.contains(QStringLiteral("c")));
    // Gives "M-c&x" for "c". The expected option text is "M-c", so BuildChoice has to cut the
    // meaning at the ampersand itself.
    const auto meaning = [](const QString& w) {
        return QStringLiteral("M-") + w + QStringLiteral("&x");
    };
    // One seed could miss a duplicate by luck, so many draws are made, each from a generator with
    // its own seed; a failure prints that seed for replay.
    for (unsigned seed = 0; seed < 200; ++seed) {
        std::mt19937 random(seed);
        const ChoiceSet choice = BuildChoice(QStringLiteral("c"), pool, 2, meaning, random);
        QSet<QString> seen(choice.words.begin(), choice.words.end());
        // A set drops duplicates, so a size of 4 proves that the four options differ.
        ASSERT_EQ(seen.size(), 4) << seed;
        EXPECT_EQ(choice.words[choice.right], QStringLiteral("c"));
        EXPECT_EQ(choice.texts[choice.right], QStringLiteral("M-c"));
        // Nine distinct candidates are more than enough for three wrong options, so no slot may be
        // left disabled.
        for (bool enabled : choice.enabled) {
            EXPECT_TRUE(enabled);
        }
    }
}

TEST(StudyCard, ThreeWordUnitDrawsFromTheWholeBook) {
    const QStringList unit = Words({"ice cream", "don't", "fish"});
    const QStringList book = Words({"apple", "don`t", "fish", "ice cream", "hat"});
    const QStringList pool = ChoicePool(unit, 2, book);
    // Two unit words remain without "don't", and the five words of the book are added unfiltered:
    // 2 + 5 = 7. The pool may therefore hold "fish" and "ice cream" twice and the right word again
    // in its backquote spelling; keeping the options distinct is left to BuildChoice.
    EXPECT_EQ(pool.size(), 7);
    for (unsigned seed = 0; seed < 200; ++seed) {
        std::mt19937 random(seed);
        // Kind 1 shows the words themselves, so an empty meaning function is enough here.
        const ChoiceSet choice = BuildChoice(QStringLiteral("don't"), pool, 1, {}, random);
        EXPECT_EQ(std::count(choice.words.begin(), choice.words.end(), QStringLiteral("don't")), 1)
            << seed;
        EXPECT_EQ(choice.texts[choice.right], QStringLiteral("don't"));
        QSet<QString> seen(choice.words.begin(), choice.words.end());
        EXPECT_EQ(seen.size(), 4);
    }
}

// With fewer than three distinct wrong words the remaining slots stay empty. The pool here holds
// the right word and "cap" twice, which comes down to one wrong option, so two slots are enabled.
TEST(StudyCard, TinyPoolLeavesOptionsEmptyAndDisabled) {
    for (unsigned seed = 0; seed < 50; ++seed) {
        std::mt19937 random(seed);
        const ChoiceSet choice =
            BuildChoice(QStringLiteral("hat"), Words({"hat", "cap", "cap"}), 1, {}, random);
        EXPECT_EQ(std::count(choice.enabled.begin(), choice.enabled.end(), true), 2);
        EXPECT_EQ(std::count(choice.words.begin(), choice.words.end(), QStringLiteral("cap")), 1);
        for (int slot = 0; slot < 4; ++slot) {
            // The three arrays agree slot by slot: an enabled slot has a word and a text, and a
            // disabled one has neither.
            EXPECT_EQ(choice.enabled[slot], !choice.words[slot].isEmpty());
            EXPECT_EQ(choice.texts[slot].isEmpty(), choice.words[slot].isEmpty());
        }
    }
    std::mt19937 random(1);
    // With no candidates at all the right answer still gets its slot. Kind 2 is combined with an
    // empty meaning function here, and that must not fail either.
    const ChoiceSet alone = BuildChoice(QStringLiteral("hat"), {}, 2, {}, random);
    EXPECT_EQ(std::count(alone.enabled.begin(), alone.enabled.end(), true), 1);
}

TEST(StudyCard, SeededGeneratorRepeatsItsChoices) {
    const QStringList pool = Words({"a", "b", "c", "d", "e", "f"});
    std::mt19937 firstRandom(7);
    const ChoiceSet first = BuildChoice(QStringLiteral("x"), pool, 1, {}, firstRandom);
    // A second generator with the same seed is needed, because the first draw has already advanced
    // firstRandom and a further draw from it would start at another state.
    std::mt19937 secondRandom(7);
    const ChoiceSet second = BuildChoice(QStringLiteral("x"), pool, 1, {}, secondRandom);
    EXPECT_EQ(first.words, second.words);
    EXPECT_EQ(first.right, second.right);
}

TEST(StudyCard, AnsweringAChoice) {
    std::mt19937 random(3);
    const ChoiceSet choice =
        BuildChoice(QStringLiteral("hat"), Words({"cap"}), 1, {}, random);  // two slots empty
    StudySession session;
    const QString right = OptionName(choice.right);
    int emptySlot = 0;
    // The loop ends because the single candidate "cap" leaves two of the four slots disabled; with
    // a full set of options it would run past the last slot.
    while (choice.enabled[emptySlot]) {
        ++emptySlot;
    }
    // Neither a disabled slot nor the name of some other control counts as an answer, so noMistake
    // must survive both.
    EXPECT_FALSE(AnswerChoice(session, choice, OptionName(emptySlot)).answered);
    EXPECT_FALSE(AnswerChoice(session, choice, QStringLiteral("NextMode")).answered);
    EXPECT_TRUE(session.noMistake);

    ChoiceAnswer a = AnswerChoice(session, choice, right);
    EXPECT_TRUE(a.answered && a.right);
    EXPECT_TRUE(session.noMistake);
    // Looks for an enabled slot after the right one, wrapping at 4: with the right answer in slot
    // 3 it tries slot 0 and then slot 1.
    const int wrongSlot = (choice.right + 1) % 4;
    const int other = choice.enabled[wrongSlot] ? wrongSlot : (choice.right + 2) % 4;
    if (choice.enabled[other]) {
        a = AnswerChoice(session, choice, OptionName(other));
        EXPECT_TRUE(a.answered);
        EXPECT_FALSE(a.right);
        EXPECT_FALSE(session.noMistake);
        // A later right answer does not bring the mastery back.
        AnswerChoice(session, choice, right);
        EXPECT_FALSE(session.noMistake);
    }
    // Slots count from 0 and are lettered from A, so slot 2 is labelled C and the name ending in D
    // maps back to slot 3.
    EXPECT_EQ(OptionLabel(2, QStringLiteral("猫")), QStringLiteral("C : 猫"));
    EXPECT_EQ(OptionSlot(QStringLiteral("TipD")), 3);
}

// The hint is for an answer that differs from the word in case alone: "Apple" is wrong with a
// hint, while "aple" and an empty answer are wrong without one.
TEST(StudyCard, SpellingIsCaseSensitiveWithAHint) {
    struct Case {
        const char* answer;
        bool right;
        bool hint;
    };
    for (const Case& c : {Case{"apple", true, false}, Case{"Apple", false, true},
                          Case{"aple", false, false}, Case{"", false, false}}) {
        // A mistake sticks to its session, so each case needs a new one; otherwise the first wrong
        // answer would decide noMistake for those after it.
        StudySession session;
        const SpellingResult r =
            CheckSpelling(session, QString::fromUtf8(c.answer), QStringLiteral("apple"));
        EXPECT_EQ(r.right, c.right) << c.answer;
        EXPECT_EQ(r.caseHint, c.hint) << c.answer;
        // A slip in case costs the flawless pass just as a misspelling does.
        EXPECT_EQ(session.noMistake, c.right) << c.answer;
    }
}

TEST(StudyCard, StepTimers) {
    StepTimers t;
    t.Start(StepTimers::kChoiceTimer);
    // Three ticks pass without effect and the fourth ends the step, which at 2 s means half a
    // second per tick; the spelling timer below ends on its third tick, at 1.5 s.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.Tick(StepTimers::kChoiceTimer), StepTimers::Action::None);
    }
    EXPECT_EQ(t.Tick(StepTimers::kChoiceTimer), StepTimers::Action::NextStep);  // 2 s
    // A timer stops itself when it fires, so a late tick yields None and cannot move the card on
    // twice.
    EXPECT_FALSE(t.Running(StepTimers::kChoiceTimer));
    EXPECT_EQ(t.Tick(StepTimers::kChoiceTimer), StepTimers::Action::None);

    t.Start(StepTimers::kSpellingTimer);
    EXPECT_EQ(t.Tick(StepTimers::kSpellingTimer), StepTimers::Action::None);
    EXPECT_EQ(t.Tick(StepTimers::kSpellingTimer), StepTimers::Action::None);
    EXPECT_EQ(t.Tick(StepTimers::kSpellingTimer), StepTimers::Action::NextWord);  // 1.5 s

    // Both running on the shared count: each still ends.
    t.Start(StepTimers::kChoiceTimer);
    t.Start(StepTimers::kSpellingTimer);
    StepTimers::Action choiceEnd = StepTimers::Action::None;
    StepTimers::Action spellingEnd = StepTimers::Action::None;
    // The timers are ticked in turn. Only an action other than None is kept, so the idle ticks of
    // a timer that has already ended do not overwrite its result.
    for (int i = 0; i < 4; ++i) {
        if (const auto a = t.Tick(StepTimers::kChoiceTimer); a != StepTimers::Action::None) {
            choiceEnd = a;
        }
        if (const auto a = t.Tick(StepTimers::kSpellingTimer); a != StepTimers::Action::None) {
            spellingEnd = a;
        }
    }
    EXPECT_EQ(choiceEnd, StepTimers::Action::NextStep);
    EXPECT_EQ(spellingEnd, StepTimers::Action::NextWord);
}

TEST(StudyCard, Keys) {
    using A = StudyKey::Action;
    struct Case {
        int key;
        int mode;
        bool editing;
        A action;
        bool consumed;
        int slot;
    };
    // Letters choose an option in the choice steps 1 and 2, and their slot counts from A = 0, so C
    // gives 2; rows without a choice expect -1. Up and Down change the word even while text is
    // edited and are consumed, whereas Left and Right act outside editing and are passed on.
    const Case cases[] = {
        {Qt::Key_Return, 3, false, A::CheckSpelling, false, -1},
        {Qt::Key_Return, 1, false, A::None, false, -1},
        {Qt::Key_Left, 0, false, A::PreviousWord, false, -1},
        {Qt::Key_Right, 3, true, A::None, false, -1},  // the caret moves instead
        {Qt::Key_Right, 3, false, A::NextWord, false, -1},
        {Qt::Key_Down, 3, true, A::NextWord, true, -1},
        {Qt::Key_Up, 0, true, A::PreviousWord, true, -1},
        {Qt::Key_C, 1, false, A::Choose, true, 2},
        {Qt::Key_D, 2, false, A::Choose, true, 3},
        {Qt::Key_A, 0, false, A::None, false, -1},
        {Qt::Key_E, 1, false, A::None, false, -1},
    };
    for (const Case& c : cases) {
        const StudyKey k = StudyKeyAction(c.key, c.mode, c.editing);
        EXPECT_EQ(k.action, c.action) << c.key << " " << c.mode;
        EXPECT_EQ(k.consumed, c.consumed) << c.key;
        EXPECT_EQ(k.slot, c.slot) << c.key;
    }
}

TEST(StudyCard, WordHighlightInTheExampleSentence) {
    struct Case {
        const char* sentence;
        const char* word;
        int start;
        int end;
    };
    // The end is exclusive and runs to the end of the piece, up to the next space: "ice cream"
    // starts at 7, is 9 long and takes the full stop along, giving 17. Likewise "cat" marks all of
    // "cats", 4 to 8. The match ignores case and must stand at the start of a piece, so "bobcat"
    // gives -1 for both ends.
    const Case cases[] = {
        {"I like ice cream.", "ice cream", 7, 17},  // the phrase and the full stop
        {"Ice cream is cold.", "ice cream", 0, 9},
        {"I have an apple.", "apple", 10, 16},
        {"Two cats sleep.", "cat", 4, 8},
        {"A bobcat runs.", "cat", -1, -1},
        {"Concat cat", "cat", 7, 10},  // the word's own piece, not a match inside another
        {"Don't run!", "don't", 0, 5},
        {"", "cat", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const TextRange r =
            FindWordHighlight(QString::fromUtf8(c.sentence), QString::fromUtf8(c.word));
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
    }
    EXPECT_EQ(
        HighlightedSentenceMarkup(QStringLiteral("I like ice cream."), QStringLiteral("ice cream")),
        QStringLiteral("I like {c #ff0000}ice cream.{/c}"));
    // Without a match the sentence comes back with no markup added.
    EXPECT_EQ(HighlightedSentenceMarkup(QStringLiteral("A bobcat."), QStringLiteral("cat")),
              QStringLiteral("A bobcat."));
    EXPECT_EQ(SentenceForDisplay(QStringLiteral("Don`t run!")), QStringLiteral("Don't run!"));
}

TEST(StudyCard, TextsOfTheCard) {
    // What is shown is the part before the first ampersand: the whole text if there is none, and
    // an empty string if the ampersand comes first.
    EXPECT_EQ(ShownMeaning(QStringLiteral("苹果&苹果树")), QStringLiteral("苹果"));
    EXPECT_EQ(ShownMeaning(QStringLiteral("猫")), QStringLiteral("猫"));
    EXPECT_EQ(ShownMeaning(QStringLiteral("&x")), QString());
    EXPECT_EQ(WordMarkup(QStringLiteral("apple")), QStringLiteral("{f 5}{c #000000}apple{/c}{/f}"));
    EXPECT_EQ(PhoneticMarkup(QStringLiteral("美 [ˈæpəl]")), QStringLiteral("{f 10}美 [ˈæpəl]{/f}"));
    QFont font;
    font.setPixelSize(14);
    // The expected width is measured with the same font object, so the test holds whichever font
    // the machine supplies; 25 pixels are added to the text's advance.
    EXPECT_EQ(PhoneticLabelWidth(QStringLiteral("美 [ˈæpəl]"), font),
              QFontMetrics(font).horizontalAdvance(QStringLiteral("美 [ˈæpəl]")) + 25);
    // Without a title the unit's name is built from its number; with one, as in the next check,
    // the title takes its place.
    EXPECT_EQ(StudyTitle(QStringLiteral("Book 1"), QStringLiteral("三年级上册"), 2, {}, false),
              QStringLiteral("Book 1-三年级上册-第2单元"));
    EXPECT_EQ(StudyTitle(QStringLiteral("Book 1"), QStringLiteral("三年级上册"), 1,
                         QStringLiteral("Unit 1 Hello!"), false),
              QStringLiteral("Book 1-三年级上册-Unit 1 Hello!"));
    // The last argument selects the fixed title of the hard-word book, which needs no book, volume
    // or unit.
    EXPECT_EQ(StudyTitle({}, {}, 0, {}, true), QStringLiteral("生词本"));
    EXPECT_EQ(ToggledStudyMode(0), 1);
    // Any value other than 0 should count as switched on, so an odd stored 5 toggles to 0 and not
    // to 6.
    EXPECT_EQ(ToggledStudyMode(5), 0);
}

}  // namespace
}  // namespace vobi
