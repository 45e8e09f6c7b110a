#include "learning/write_test.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace vobi {

RandomIndex RandomIndexFrom(std::mt19937& engine) {
    return [&engine](int n) {
        if (n <= 1) {
            return 0;
        }
        return std::uniform_int_distribution<int>(0, n - 1)(engine);
    };
}

int LimitTestCount(int setting, int available) {
    return std::max(0, std::min({setting, available, kMaxTestQuestions}));
}

QList<int> DrawOrder(int available, int count, const RandomIndex& random) {
    // Drawn from the positions not yet taken: the same distribution as drawing again until a
    // new one comes, without the loop.
    QList<int> left;
    for (int i = 0; i < available; ++i) {
        left.append(i);
    }
    QList<int> order;
    count = std::min(count, available);
    for (int i = 0; i < count; ++i) {
        const int k =
            std::clamp(random(static_cast<int>(left.size())), 0, static_cast<int>(left.size()) - 1);
        order.append(left.takeAt(k));
    }
    return order;
}

QList<int> DrawPermutation(int count, const RandomIndex& random) {
    return DrawOrder(count, count, random);
}

int WriteQuestionTypeFor(int drawnType, bool hasBritishPhonetic, int testWordCount) {
    if (testWordCount < 5) {
        return kSpelling;
    }
    if (hasBritishPhonetic) {
        return kChoice;
    }
    return drawnType == kChoice ? kChoice : kSpelling;
}

QString SpellingPrompt(const QString& meaning) {
    const int first = static_cast<int>(meaning.indexOf(u'&'));
    if (first < 0) {
        return meaning;
    }
    const int second = static_cast<int>(meaning.indexOf(u'&', first + 1));
    QString text;
    if (second < 0) {
        text = meaning;
    } else if (second <= 50) {
        text = meaning.left(second);
    } else {
        text = meaning.left(first);
    }
    return text.replace(u'&', u'\n');
}

QString CutAtAmpersand(const QString& text) {
    const qsizetype at = text.indexOf(u'&');
    return at < 0 ? text : text.left(at);
}

std::array<int, 4> DrawOptionPositions(const QStringList& pool, const QString& asked, int right,
                                       int limit, const RandomIndex& random) {
    std::array<int, 4> picks{kNoOption, kNoOption, kNoOption, kNoOption};
    if (right >= 0 && right < 4) {
        picks[static_cast<std::size_t>(right)] = kRightOption;
    }
    const qsizetype removed = pool.indexOf(asked);
    QList<int> reduced;
    for (int i = 0; i < pool.size(); ++i) {
        if (i != removed) {
            reduced.append(i);
        }
    }
    if (limit >= 0 && limit < reduced.size()) {
        reduced.resize(limit);
    }
    // The distinct candidates, first occurrence of each text.
    QList<int> candidates;
    QSet<QString> seen{asked};
    for (int i : reduced) {
        const QString& text = pool.at(i);
        if (!seen.contains(text)) {
            seen.insert(text);
            candidates.append(i);
        }
    }
    for (int slot = 0; slot < 4; ++slot) {
        if (slot == right || candidates.isEmpty()) {
            continue;
        }
        const int k = std::clamp(random(static_cast<int>(candidates.size())), 0,
                                 static_cast<int>(candidates.size()) - 1);
        picks[static_cast<std::size_t>(slot)] = candidates.takeAt(k);
    }
    return picks;
}

int WriteChoiceLimit(int poolSize) {
    return poolSize > 50 ? 49 : std::max(0, poolSize - 1);
}

QString OptionLetter(int slot) {
    return slot >= 0 && slot < 4 ? QString(QChar(u'A' + slot)) : QString();
}

QString TestOptionLabel(int slot, const QString& text) {
    return OptionLetter(slot) + QChar(0xFF1A) + text;
}

QString SpellingAnswerMarkup(const QString& word) {
    return QStringLiteral("{f 5}{c #00A2E8}Answer:{/c}{/f} {f 5}{c #ff0000}%1{/c}{/f}").arg(word);
}

QString RightLetterMarkup(int slot) {
    return QString::fromUtf8("{f 4}正确答案： {f 3}{c #ff0000}%1{/c}{/f}{/f}")
        .arg(OptionLetter(slot));
}

QString RightMeaningMarkup(const QString& meaning) {
    return QStringLiteral("{f 4}%1{/f}").arg(QString(meaning).replace(u'&', u'\n'));
}

SpellingCheck CheckSpellingAnswer(const QString& typed, const QString& word) {
    SpellingCheck check;
    check.right = typed == word;
    check.caseHint = !check.right && typed.toLower() == word.toLower() && !typed.isEmpty();
    return check;
}

int TestScore(int right, int questions) {
    return questions > 0 ? right * 100 / questions : 0;
}

int TestGrade(int score) {
    if (score <= 59) {
        return 0;
    }
    return score <= 79 ? 1 : 2;
}

void TestProgress::Reset(int testTime) {
    current = 0;
    right = 0;
    wrong = 0;
    score = 0;
    grade = 0;
    secondsUsed = 0;
    pauseTicks = 0;
    remaining = testTime;
    answered = false;
    lastRight = false;
    finished = false;
    running = true;
    wrongList.clear();
}

int TestProgress::CurrentPosition() const {
    return current >= 0 && current < order.size() ? order.at(current) : -1;
}

void TestProgress::Evaluate(bool isRight, int testTime) {
    lastRight = isRight;
    if (answered) {
        return;
    }
    // Only the first answer of a question counts, also when `answered` was cleared by the
    // pause before the next question.
    if (right + wrong < current + 1) {
        ++(isRight ? right : wrong);
        if (!isRight && CurrentPosition() >= 0) {
            wrongList.append(CurrentPosition());
        }
        secondsUsed += std::max(0, testTime - remaining);
    }
    answered = true;
}

bool TestProgress::CountdownTick() {
    if (remaining > 0) {
        --remaining;
    }
    return remaining <= 0;
}

bool TestProgress::PauseTick() {
    answered = false;
    if (pauseTicks > 0) {
        --pauseTicks;
    }
    return pauseTicks <= 0;
}

void TestProgress::Next(int testTime) {
    ++current;
    answered = false;
    remaining = testTime;
}

void TestProgress::Finish() {
    score = TestScore(right, count);
    grade = TestGrade(score);
    finished = true;
    running = false;
}

void TestProgress::KeepWrongAsOrder() {
    order = wrongList;
    count = static_cast<int>(order.size());
    wrongList.clear();
}

QString TestRewardRequest(int bookId, int volumePosition, int unitNumber) {
    return QStringLiteral("test&name=%1-%2-%3").arg(bookId).arg(volumePosition).arg(unitNumber);
}

}  // namespace vobi
