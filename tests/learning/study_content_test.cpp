/*
 * Runs the loaders that turn stored book data into study material against the profile files and
 * databases of a StudyFixture. The selection links them: a test changes the unit or a profile
 * entry, and the loaders then answer for that book, volume and unit. UnitContentCache is checked
 * by comparing its answers with those of the direct loaders; it is synced to the selection first,
 * then given the unit's words, and then told to read ahead on the global thread pool. The
 * hard-word tests open a HardWordStore over the same selection and check that session, buttons and
 * stored words stay in step.
 */
#include "learning/study_content.h"

#include "content/book_selection.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "learning/study_card.h"
#include "learning/unit_completion.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/learning/learning_fixture.h"
#include "wordtools/example_sentences.h"
#include "wordtools/hard_word_store.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

namespace vobi {
namespace {

// GoogleTest builds a new object for each test, so a unit chosen or a profile entry written
// through one test's fixture members starts again from a new StudyFixture in the next.
class StudyContentTest : public ::testing::Test {
protected:
    test::StudyFixture fixture_;
    // Refers into fixture_ and must stay declared after it, since members are constructed in the
    // order of their declaration.
    BookSelection& selection_ = fixture_.selection;

    // The returned function captures this, so it may be used only while the test object lives.
    std::function<QString(const QString&)> MeaningOf() {
        return [this](const QString& word) { return OptionMeaning(fixture_.dictionary, word); };
    }
    // Sets the number in memory and also writes it to the profile, so that code using the field
    // and code reading the stored value see the same unit.
    void ChooseUnit(int unit) {
        selection_.unitNumber = unit;
        selection_.WriteUnitNumber();
    }
};

TEST_F(StudyContentTest, UnitWordsInBookOrder) {
    ASSERT_EQ(selection_.ReadChosenBookId(), 12);
    UnitWords unit = LoadUnitWords(selection_);
    EXPECT_EQ(unit.words,
              (QStringList{QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cat"),
                           QStringLiteral("dog"), QStringLiteral("egg")}));
    EXPECT_FALSE(unit.retried);
    EXPECT_FALSE(unit.noWords);
    // The volume counts three units although the third holds no words, as the next test relies on;
    // an empty unit still takes part in the count.
    EXPECT_EQ(UnitCountOfVolume(selection_), 3);

    ChooseUnit(2);
    unit = LoadUnitWords(selection_);
    EXPECT_EQ(unit.words, (QStringList{QStringLiteral("ice cream"), QStringLiteral("don't"),
                                       QStringLiteral("fish")}));
}

TEST_F(StudyContentTest, EmptyUnitEndsWithTheChooseBookHint) {
    ChooseUnit(3);  // a chosen book: the default cannot help
    UnitWords unit = LoadUnitWords(selection_);
    EXPECT_TRUE(unit.retried);
    EXPECT_TRUE(unit.noWords);
    EXPECT_TRUE(unit.words.isEmpty());

    // No book chosen and a default book without words either: one more read, then stop.
    WriteProfileString(selection_.countPath, QStringLiteral("book"), QStringLiteral("choose"),
                       QStringLiteral("0"));
    WriteProfileString(selection_.defaultsPath, QStringLiteral("default"),
                       QStringLiteral("Curriculum"), QStringLiteral("3"));
    // "choose" set to 0 stands for no chosen book, which lets the loader fall back on the
    // defaults. Those point at the empty unit 3, so the retry finds nothing as well, and the load
    // has to end with noWords instead of trying again.
    unit = LoadUnitWords(selection_);
    EXPECT_TRUE(unit.noWords);
    // After the fallback the selection reads as book 12 again, which is why "choose" is set back
    // to 0 before the next case.
    EXPECT_EQ(selection_.ReadChosenBookId(), 12);

    // The default book's own unit has words: the retry finds them.
    WriteProfileString(selection_.countPath, QStringLiteral("book"), QStringLiteral("choose"),
                       QStringLiteral("0"));
    WriteProfileString(selection_.defaultsPath, QStringLiteral("default"),
                       QStringLiteral("Curriculum"), QStringLiteral("2"));
    unit = LoadUnitWords(selection_);
    EXPECT_TRUE(unit.retried);
    EXPECT_FALSE(unit.noWords);
    // The three words are those of unit 2, the unit now named in the defaults.
    EXPECT_EQ(unit.words.size(), 3);
}

// The call returns the count that stands afterwards: 4 raises it to 4, and a later 2 leaves it
// there, so going through earlier words again loses no progress.
TEST_F(StudyContentTest, StudiedCountIsOnlyRaised) {
    EXPECT_EQ(RaiseStudiedCount(selection_, 4), 4);
    EXPECT_EQ(RaiseStudiedCount(selection_, 2), 4);
    // Progress is kept per unit, in a section named after the book id, the volume name and the
    // unit number; both counters in it receive the value.
    const QString section = QStringLiteral("12-三年级上册-1");
    EXPECT_EQ(GetProfileInt(selection_.countPath, section, QStringLiteral("stadynum"), 0), 4);
    EXPECT_EQ(GetProfileInt(selection_.countPath, section, QStringLiteral("todaynum"), 0), 4);
}

TEST_F(StudyContentTest, TitleAndUnit) {
    EXPECT_EQ(UnitTitle(selection_, false), QStringLiteral("Book 1-三年级上册-Unit 1 Hello!"));
    ChooseUnit(2);
    // Unit 2 has no title of its own in the fixture, so its number is used, unlike unit 1 above.
    EXPECT_EQ(UnitTitle(selection_, false), QStringLiteral("Book 1-三年级上册-第2单元"));
    EXPECT_EQ(UnitTitle(selection_, true), QStringLiteral("生词本"));
    const FinishedUnit unit = CurrentUnit(selection_);
    EXPECT_EQ(unit.bookId, 12);
    EXPECT_EQ(unit.volumePosition, 1);
    EXPECT_EQ(unit.unitNumber, 2);
    EXPECT_EQ(unit.unitCount, 3);
    // The request joins book, volume position and unit with hyphens, so 12, 1 and 2 become 12-1-2.
    EXPECT_EQ(StudyRewardRequest(unit.bookId, unit.volumePosition, unit.unitNumber),
              QStringLiteral("study&name=12-1-2"));
}

TEST_F(StudyContentTest, SmallUnitPoolTakesTheBookAndOptionsStayDistinct) {
    ChooseUnit(2);
    const QStringList pool = LoadChoicePool(selection_, 2);
    // Unit 2 has three words, and leaving out the second, "don't", keeps 2. That is too few, so
    // the 9 words of the book are added.
    EXPECT_EQ(pool.size(), 2 + 9);
    EXPECT_TRUE(
        pool.contains(QStringLiteral("don't")));  // the book's spelling, apostrophe restored
    // The pool contains the right word again by way of the book, so BuildChoice must pass over it
    // on every draw, or "don't" would be offered twice.
    for (unsigned seed = 0; seed < 100; ++seed) {
        std::mt19937 random(seed);
        const ChoiceSet choice = BuildChoice(QStringLiteral("don't"), pool, 2, MeaningOf(), random);
        EXPECT_EQ(std::count(choice.words.begin(), choice.words.end(), QStringLiteral("don't")), 1);
        EXPECT_EQ(choice.texts[choice.right], QStringLiteral("不要"));
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_FALSE(choice.texts[slot].contains(u'&'));
        }
    }
}

TEST_F(StudyContentTest, UnitCacheFollowsTheSelection) {
    // Both reads are made for what they leave in selection_, not for their results: the cache
    // takes its book and volume from there.
    selection_.ReadChosenBookId();
    selection_.ReadVolumeName();
    ChooseUnit(1);
    UnitContentCache cache(fixture_.dictionary);
    cache.Sync(selection_);
    EXPECT_EQ(cache.bookId(), 12);
    EXPECT_EQ(cache.ChoicePool(1), LoadChoicePool(selection_, 1));
    EXPECT_EQ(cache.WordRecord(QStringLiteral("apple")).meaning, QStringLiteral("苹果&苹果树"));
    EXPECT_EQ(cache.OptionMeaning(QStringLiteral("apple")),
              OptionMeaning(fixture_.dictionary, QStringLiteral("apple")));

    // Held while the unit stays; another unit is read anew (a small unit takes the book).
    cache.Sync(selection_);
    EXPECT_EQ(cache.ChoicePool(2), LoadChoicePool(selection_, 2));
    ChooseUnit(2);
    // The cache is not told of a new unit by ChooseUnit. ChoicePool takes no selection, so without
    // this call it would go on answering for unit 1.
    cache.Sync(selection_);
    const QStringList pool = cache.ChoicePool(2);
    EXPECT_EQ(pool, LoadChoicePool(selection_, 2));
    EXPECT_EQ(pool.size(), 2 + 9);
}

TEST_F(StudyContentTest, WordRecordAndExampleSentence) {
    const CurrentWord record = LoadWordRecord(fixture_.dictionary, QStringLiteral("apple"), 12);
    EXPECT_EQ(record.word, QStringLiteral("apple"));
    EXPECT_EQ(record.meaning, QStringLiteral("苹果&苹果树"));
    EXPECT_EQ(ShownMeaning(record.meaning), QStringLiteral("苹果"));
    EXPECT_EQ(record.americanPhonetic, QStringLiteral("美 [apple]"));
    EXPECT_TRUE(record.hasBritishPhonetic);

    // An unknown word is no error: the record carries the word itself with empty texts, so the
    // card can still be drawn.
    const CurrentWord unknown = LoadWordRecord(fixture_.dictionary, QStringLiteral("zebra"), 12);
    EXPECT_EQ(unknown.word, QStringLiteral("zebra"));
    EXPECT_TRUE(unknown.meaning.isEmpty());
    EXPECT_TRUE(unknown.americanPhonetic.isEmpty());

    const QString sentences = fixture_.dictionary.sentencesPath;
    EXPECT_EQ(CountExampleSentences(QStringLiteral("apple"), sentences), 2);
    ExampleSentence sentence;
    // Sentences are numbered from 1, so with two of them 2 is the last valid number and 3 fails
    // below.
    ASSERT_TRUE(LoadExampleSentence(QStringLiteral("apple"), 2, sentence, sentences));
    EXPECT_FALSE(sentence.hasSound);
    EXPECT_EQ(sentence.english, QStringLiteral("Apples are red."));
    ASSERT_TRUE(LoadExampleSentence(QStringLiteral("ice cream"), 1, sentence, sentences));
    // The stored sentence is first made ready for display and then highlighted, so the word is
    // looked up in the text that will be shown.
    EXPECT_EQ(HighlightedSentenceMarkup(SentenceForDisplay(sentence.english),
                                        QStringLiteral("ice cream")),
              QStringLiteral("I like {c #ff0000}ice cream.{/c}"));
    ASSERT_TRUE(LoadExampleSentence(QStringLiteral("don't"), 1, sentence, sentences));
    EXPECT_TRUE(sentence.hasSound);
    EXPECT_EQ(SentenceForDisplay(sentence.english), QStringLiteral("Don't run!"));
    EXPECT_EQ(sentence.chinese, QStringLiteral("别跑！"));
    EXPECT_FALSE(LoadExampleSentence(QStringLiteral("apple"), 3, sentence, sentences));
    EXPECT_FALSE(LoadExampleSentence(QStringLiteral("zebra"), 1, sentence, sentences));
    // The quotes must be treated as part of the word. Placed in the query text as they are, they
    // would form a condition that is true for every row, and the count would not be 0.
    EXPECT_EQ(CountExampleSentences(QStringLiteral("' OR '1'='1"), sentences), 0);
}

TEST_F(StudyContentTest, HardWordButtonsAndHotKey) {
    HardWordStore store(fixture_.dictionary, selection_);
    // The store has to be opened before the session asks it about a word.
    store.Open(fixture_.settings);
    StudySession session;
    session.StartUnit({QStringLiteral("don't"), QStringLiteral("cat")}, 2, 3);
    HardWordButtons b = RefreshHardState(session, store);
    EXPECT_TRUE(b.addWord);
    EXPECT_FALSE(b.removeWord);

    // The toggle goes by the session's currentIsHard, which the refresh above has just set; it
    // changes the store, the flag and the buttons together.
    b = ToggleHardWord(session, store, 12);
    EXPECT_TRUE(session.currentIsHard);
    EXPECT_TRUE(b.removeWord);
    EXPECT_TRUE(store.CheckDb(store.userFile, QStringLiteral("don`t")));  // stored with a backquote
    b = AddHardWordByHotKey(session, store, 12);  // already there: nothing changes
    EXPECT_TRUE(session.currentIsHard);
    EXPECT_EQ(store.CountWords(store.userFile), 1);
    b = ToggleHardWord(session, store, 12);
    EXPECT_FALSE(session.currentIsHard);
    EXPECT_EQ(store.CountWords(store.userFile), 0);
    // The hot key can add but not remove: pressed on a word already stored it left the count at 1,
    // and here, after the removal, it adds the word again.
    AddHardWordByHotKey(session, store, 12);
    EXPECT_TRUE(session.currentIsHard);

    // While the hard words themselves are studied neither button is offered, even though the word
    // is in the store.
    session.StartHardWords({QStringLiteral("don't")});
    b = RefreshHardState(session, store);
    EXPECT_FALSE(b.addWord || b.removeWord);
}

// What the cache reads ahead on a worker is what the page would have read itself.
TEST_F(StudyContentTest, UnitCacheReadAheadAnswersLikeTheStores) {
    HardWordStore store(fixture_.dictionary, selection_);
    store.Open(fixture_.settings);
    // Stored before the read-ahead starts, so that the worker has one hard word to find among the
    // unit's words.
    ASSERT_TRUE(store.SetHardWord(false, QStringLiteral("don`t"), 12));
    ChooseUnit(2);
    selection_.ReadChosenBookId();
    selection_.ReadVolumeName();
    UnitContentCache cache(fixture_.dictionary);
    cache.Sync(selection_);
    const QStringList words = LoadUnitWords(selection_).words;
    cache.SetUnitWords(words);
    cache.Prefetch(2, store.userFile);
    // The worker must be done before the comparison; otherwise the loop might compare direct reads
    // with each other and prove nothing about the held answers.
    QThreadPool::globalInstance()->waitForDone();
    // "apple" belongs to another unit and "zebra" to none, so words outside the unit have to be
    // answered like the stores too.
    for (const QString& word :
         words + QStringList{QStringLiteral("apple"), QStringLiteral("zebra")}) {
        const CurrentWord expected = LoadWordRecord(fixture_.dictionary, word, 12);
        const CurrentWord record = cache.WordRecord(word);
        EXPECT_EQ(record.word, expected.word) << word.toStdString();
        EXPECT_EQ(record.meaning, expected.meaning) << word.toStdString();
        EXPECT_EQ(record.americanPhonetic, expected.americanPhonetic) << word.toStdString();
        EXPECT_EQ(record.hasBritishPhonetic, expected.hasBritishPhonetic) << word.toStdString();
        EXPECT_EQ(cache.OptionMeaning(word), OptionMeaning(fixture_.dictionary, word));
        ExampleSentence sentence;
        const bool found =
            LoadExampleSentence(word, 1, sentence, fixture_.dictionary.sentencesPath);
        const std::optional<ExampleSentence> held = cache.FirstSentence(word);
        // Must be an ASSERT: held is dereferenced below, which is allowed only when it has a
        // value.
        ASSERT_EQ(held.has_value(), found) << word.toStdString();
        if (found) {
            EXPECT_EQ(held->english, sentence.english);
            EXPECT_EQ(held->chinese, sentence.chinese);
            EXPECT_EQ(held->hasSound, sentence.hasSound);
        }
        // The cache takes the word as it is displayed, while CheckDb expects the stored key, so
        // the apostrophe is converted for the direct check.
        EXPECT_EQ(cache.IsHardWord(store, word), store.CheckDb(store.userFile, WordToKey(word)))
            << word.toStdString();
    }
    EXPECT_TRUE(cache.IsHardWord(store, QStringLiteral("don't")));
    EXPECT_TRUE(cache.IsHardWord(store, QStringLiteral("DON'T")));  // as CheckDb: any case
}

// Answers read ahead stand only while the hard-word book is unchanged: a word added or
// removed after them is seen on the next look.
TEST_F(StudyContentTest, HardWordAnswersFollowTheBook) {
    HardWordStore store(fixture_.dictionary, selection_);
    store.Open(fixture_.settings);
    ChooseUnit(1);
    selection_.ReadChosenBookId();
    selection_.ReadVolumeName();
    UnitContentCache cache(fixture_.dictionary);
    cache.Sync(selection_);
    cache.SetUnitWords(LoadUnitWords(selection_).words);
    cache.Prefetch(1, store.userFile);
    QThreadPool::globalInstance()->waitForDone();
    StudySession session;
    session.StartUnit({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cat")}, 1,
                      3);
    // The position counts from 1, so 3 puts "cat" on the card.
    session.current = 3;
    EXPECT_TRUE(RefreshHardState(session, store, &cache).addWord);
    // The word starts outside the book, so rounds 0 and 2 add it and round 1 removes it; an even
    // round therefore ends with a hard word.
    for (int round = 0; round < 3; ++round) {
        const HardWordButtons b = ToggleHardWord(session, store, 12);
        EXPECT_EQ(session.currentIsHard, round % 2 == 0);
        // Asked straight after the change, when the answers read ahead may still describe the old
        // book; the cache has to notice that and agree with the buttons.
        EXPECT_EQ(RefreshHardState(session, store, &cache).removeWord, b.removeWord);
        EXPECT_EQ(cache.IsHardWord(store, QStringLiteral("cat")), round % 2 == 0);
        QThreadPool::globalInstance()->waitForDone();  // read again after the change
        EXPECT_EQ(cache.IsHardWord(store, QStringLiteral("Cat")), round % 2 == 0);
        // A change to one word must not spill over to another word of the unit.
        EXPECT_FALSE(cache.IsHardWord(store, QStringLiteral("apple")));
    }
}

TEST_F(StudyContentTest, MovingBetweenUnits) {
    // From unit 1 there is nothing before, so the move is refused; the step forward stores unit 2,
    // and the next load already returns its three words.
    EXPECT_FALSE(MoveToUnit(selection_, -1));
    EXPECT_TRUE(MoveToUnit(selection_, 1));
    EXPECT_EQ(selection_.ReadUnitNumber(), 2);
    EXPECT_EQ(LoadUnitWords(selection_).words.size(), 3);
}

}  // namespace
}  // namespace vobi
