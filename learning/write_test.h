#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <random>

namespace vobi {

// The window-free part of the write test (tab "tabWrite") and of the listening test: drawing
// the question order and the options, the question type, the prompt texts, the counters and
// timers of a running test and the grading. The pages show what these give.

// A random index in [0, n) for n > 0. Tests pass a scripted one.
using RandomIndex = std::function<int(int n)>;
// A uniform RandomIndex over `engine` (kept by reference).
RandomIndex RandomIndexFrom(std::mt19937& engine);

// The order and wrong lists hold at most this many questions.
constexpr int kMaxTestQuestions = 30;

// The number of questions of a test: the test count setting, lowered to the words there are
// and to kMaxTestQuestions; never below 0.
int LimitTestCount(int setting, int available);

// `count` distinct positions in [0, available), in drawn order (count is lowered to
// available when larger).
QList<int> DrawOrder(int available, int count, const RandomIndex& random);

// A random permutation of 0..count-1.
QList<int> DrawPermutation(int count, const RandomIndex& random);

// Question types.
enum WriteQuestionType { kSpelling = 0, kChoice = 1 };

// The type of a question: a word with a British phonetic becomes a choice question; with
// fewer than 5 test words every question is a spelling one; otherwise the drawn type stays.
int WriteQuestionTypeFor(int drawnType, bool hasBritishPhonetic, int testWordCount);

// The spelling prompt: the meaning with its "&"-separated senses on separate lines. One "&":
// all of it; two or more: the text before the second "&" when that "&" is at position 50 or
// less (0-based), otherwise the text before the first "&".
QString SpellingPrompt(const QString& meaning);

// The text before the first "&" (all of it when there is none).
QString CutAtAmpersand(const QString& text);

// Option slots.
constexpr int kRightOption = -1;  // the slot of the right answer
constexpr int kNoOption = -2;     // no distinct entry was left for this slot: shown empty

// Draws the wrong options of a four-way choice: for each slot other than `right`, a position
// of `pool` whose text is neither `asked` nor the text of another slot. The first entry equal
// to `asked` is left out; with limit >= 0 only the first `limit` of the remaining entries are
// candidates. When fewer than three distinct candidates exist, the slots left over get
// kNoOption (the drawing always ends).
std::array<int, 4> DrawOptionPositions(const QStringList& pool, const QString& asked, int right,
                                       int limit, const RandomIndex& random);

// The candidate limit of the write test's unit source: 49 for a pool of more than 50 words,
// else the pool size - 1.
int WriteChoiceLimit(int poolSize);

// "A：%s" .. "D：%s" (full-width colon).
QString TestOptionLabel(int slot, const QString& text);
// "A".."D".
QString OptionLetter(int slot);

// Answer texts.
QString SpellingAnswerMarkup(const QString& word);   // "PxWrongAnswer", "PxLWrongAnswer"
QString RightLetterMarkup(int slot);                 // "Xzanswer", "XzLWrongAnswer", ...
QString RightMeaningMarkup(const QString& meaning);  // "XzWrongAnswer"

// A spelling answer: right only when equal to the word exactly; caseHint when it differs
// only in letter case.
struct SpellingCheck {
    bool right = false;
    bool caseHint = false;
};
SpellingCheck CheckSpellingAnswer(const QString& typed, const QString& word);

// score = right * 100 / questions (integer division); 0 for a test without questions.
int TestScore(int right, int questions);
// 0 bad (<= 59), 1 good (60..79), 2 best (>= 80).
int TestGrade(int score);

// The counters and timers of a running test (write and listening test alike).
struct TestProgress {
    QList<int> order;      // positions of the questions' items
    QList<int> wrongList;  // positions answered wrongly, in the order it happened
    int count = 0;         // questions
    int current = 0;       // 0-based
    int remaining = 0;     // seconds of the current question's countdown
    int pauseTicks = 0;    // ticks before the automatic next question
    int secondsUsed = 0;
    int right = 0;
    int wrong = 0;
    int score = 0;
    int grade = 0;
    bool answered = false;
    bool lastRight = false;
    bool running = false;
    bool finished = false;

    // A new run over the kept order: counters, time and flags.
    void Reset(int testTime);
    // The position of the current question (-1 when none).
    int CurrentPosition() const;
    bool IsLastQuestion() const { return current + 1 >= count; }
    // Counts the first answer of a question (a wrong one also goes to the wrong list) and its
    // seconds; later answers to the same question change nothing. Sets answered.
    void Evaluate(bool right, int testTime);
    // One countdown second; true when it reached 0.
    bool CountdownTick();
    // One pause tick (clears answered); true when the pause is over.
    bool PauseTick();
    // To the next question.
    void Next(int testTime);
    // Score and grade; running ends.
    void Finish();
    // The wrong list becomes the order of a new test over these items.
    void KeepWrongAsOrder();
    int minutes() const { return secondsUsed / 60; }
    int seconds() const { return secondsUsed % 60; }
};

// Pause ticks (timer 12 / 14, 500 ms) before the next question after a right answer.
constexpr int kPauseTicks = 2;

// "test&name=%d-%d-%d" with the book id, the volume's 1-based position and the unit.
QString TestRewardRequest(int bookId, int volumePosition, int unitNumber);

}  // namespace vobi
