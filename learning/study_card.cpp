/*
 * Holds the rules of the word card without its window: what each step shows, how options are
 * drawn, how answers are judged and when the card moves on. ChoicePool gathers the wrong options,
 * BuildChoice fills the four slots from them, and AnswerChoice judges a pick against that set.
 * AnswerChoice and CheckSpelling share the session's noMistake flag, which they can clear but
 * never set again. The remaining functions map keys to actions and prepare texts for display.
 */
#include "learning/study_card.h"

#include "content/db_text.h"

#include <QFont>
#include <QFontMetrics>

namespace vobi {

ModeView ViewForMode(int mode) {
    ModeView v;
    // A step outside 0 to 3 gets the default view, without the valid flag set.
    if (mode < 0 || mode > 3) {
        return v;
    }
    v.valid = true;
    v.word = mode <= 1;
    v.meaningAsWord = mode >= 2;
    v.cardPanel = mode == 0;
    v.choicePanel = mode == 1 || mode == 2;
    v.spellingPanel = mode == 3;
    v.nextStepPanel = mode != 3;
    v.photo = mode != 1;
    v.modeEtoAEnabled = mode >= 1;
    v.modeAtoEEnabled = mode >= 2;
    v.spellingModeEnabled = mode >= 3;
    static const char16_t* const kOptions[] = {u"ModeDef", u"ModeEtoA", u"ModeAtoE", u"ModePinXie"};
    v.checkedOption = QString::fromUtf16(kOptions[mode]);
    v.focus =
        mode == 0 ? QStringLiteral("NextMode") : (mode == 3 ? QStringLiteral("Swrite") : QString());
    v.hideChoiceMarks = mode == 0;
    // Each choice step offers the side the card does not show: step 1 shows the word and asks for
    // kind 2, the meanings, while step 2 shows the meaning and asks for kind 1, the words.
    v.optionKind = mode == 1 ? 2 : (mode == 2 ? 1 : 0);
    return v;
}

int NextMode(int mode) {
    return mode < 3 ? mode + 1 : 3;
}

QString OptionName(int slot) {
    if (slot < 0 || slot > 3) {
        return {};
    }
    return QStringLiteral("Tip") + QChar(u'A' + slot);
}

int OptionSlot(const QString& name) {
    for (int slot = 0; slot < 4; ++slot) {
        if (name == OptionName(slot)) {
            return slot;
        }
    }
    return -1;
}

QString OptionLabel(int slot, const QString& text) {
    if (slot < 0 || slot > 3) {
        return {};
    }
    return QChar(u'A' + slot) + QStringLiteral(" : ") + text;
}

QStringList ChoicePool(const QStringList& unitWords, int currentNumber,
                       const QStringList& bookWords) {
    QStringList pool = unitWords;
    // Word numbers start at 1, so number 3 removes index 2. A number out of range leaves the list
    // whole.
    if (currentNumber >= 1 && currentNumber <= pool.size()) {
        pool.removeAt(currentNumber - 1);
    }
    // Three wrong options are needed. A unit of three words leaves two after the removal, so the
    // book's words are added; they may repeat the current word or others, which BuildChoice
    // filters out.
    if (pool.size() < 3) {
        for (const QString& word : bookWords) {
            pool.append(WordFromKey(word));
        }
    }
    return pool;
}

ChoiceSet BuildChoice(const QString& currentWord, const QStringList& pool, int kind,
                      const std::function<QString(const QString&)>& meaningOf,
                      std::mt19937& random) {
    ChoiceSet choice;
    choice.kind = kind;
    choice.right = static_cast<int>(random() % 4);
    choice.words[choice.right] = currentWord;
    choice.enabled[choice.right] = true;

    // Distinct candidates decide whether a slot can be filled at all, so the drawing
    // below always ends. At most three slots are filled: three distinct words are enough to
    // know, and stopping there keeps a large pool from costing a comparison of every pair.
    QStringList candidates;
    for (const QString& word : pool) {
        if (word != currentWord && !candidates.contains(word)) {
            candidates.append(word);
            if (candidates.size() == 3) {
                break;
            }
        }
    }
    qsizetype placed = 0;
    for (int slot = 0; slot < 4; ++slot) {
        if (slot == choice.right) {
            continue;
        }
        // With a single distinct candidate, one wrong slot is filled and the other two stay
        // disabled.
        if (placed >= candidates.size()) {
            continue;  // left empty and disabled
        }
        QString word;
        // The draw is from the whole pool, not from the three candidates, so later words get their
        // chance too. A word listed twice is twice as likely, but it cannot take two slots.
        do {
            word = pool[static_cast<qsizetype>(random() % static_cast<unsigned>(pool.size()))];
        } while (word == currentWord ||
                 std::find(choice.words.begin(), choice.words.end(), word) != choice.words.end());
        choice.words[slot] = word;
        choice.enabled[slot] = true;
        ++placed;
    }
    for (int slot = 0; slot < 4; ++slot) {
        if (!choice.enabled[slot]) {
            continue;
        }
        // Without a meaning callback, kind 2 falls back to showing the words themselves.
        choice.texts[slot] = kind == 2 && meaningOf ? ShownMeaning(meaningOf(choice.words[slot]))
                                                    : choice.words[slot];
    }
    return choice;
}

ChoiceAnswer AnswerChoice(StudySession& session, const ChoiceSet& choice, const QString& option) {
    ChoiceAnswer answer;
    const int slot = OptionSlot(option);
    // An unknown name or a disabled slot counts as no answer, so it does not affect noMistake.
    if (slot < 0 || !choice.enabled[slot]) {
        return answer;
    }
    answer.answered = true;
    answer.right = slot == choice.right;
    // The flag is written only while it is still true, so a right answer after a wrong one cannot
    // restore it.
    if (session.noMistake) {
        session.noMistake = answer.right;
    }
    return answer;
}

SpellingResult CheckSpelling(StudySession& session, const QString& answer, const QString& word) {
    SpellingResult result;
    result.right = answer == word;
    // For the word "Monday", the answer "monday" is wrong but sets the hint; "munday" is wrong
    // without it. The hint does not soften the result, and noMistake is cleared either way.
    result.caseHint = !result.right && answer.toLower() == word.toLower();
    if (session.noMistake) {
        session.noMistake = result.right;
    }
    return result;
}

void StepTimers::Start(int id) {
    if (id == kChoiceTimer) {
        choice_ = true;
    } else if (id == kSpellingTimer) {
        spelling_ = true;
    } else {
        return;
    }
    // Both timers share this count, so starting one also restarts the wait of the other if it is
    // running.
    ticks_ = 0;
}

void StepTimers::Stop(int id) {
    if (id == kChoiceTimer) {
        choice_ = false;
    } else if (id == kSpellingTimer) {
        spelling_ = false;
    }
}

bool StepTimers::Running(int id) const {
    return id == kChoiceTimer ? choice_ : (id == kSpellingTimer ? spelling_ : false);
}

StepTimers::Action StepTimers::Tick(int id) {
    if (!Running(id)) {
        return Action::None;
    }
    // With both running and ticking in turn, choice sees 1, spelling 2, choice 3 and spelling 4.
    // Spelling never sees exactly 3, yet it ends at 4. Alone, the choice timer ends on its fourth
    // tick and the spelling timer on its third.
    ++ticks_;
    // ">=": with both timers running the shared count can pass a threshold between two
    // ticks of the same timer, which must still end it.
    if (id == kChoiceTimer && ticks_ >= 4) {
        choice_ = false;
        return Action::NextStep;
    }
    if (id == kSpellingTimer && ticks_ >= 3) {
        spelling_ = false;
        return Action::NextWord;
    }
    return Action::None;
}

StudyKey StudyKeyAction(int key, int mode, bool editing) {
    // Qt::Key values, spelled out so that this file needs no GUI headers.
    constexpr int kReturn = 0x01000004;
    constexpr int kEnter = 0x01000005;
    constexpr int kLeft = 0x01000012;
    constexpr int kUp = 0x01000013;
    constexpr int kRight = 0x01000014;
    constexpr int kDown = 0x01000015;
    StudyKey k;
    switch (key) {
        case kReturn:
        case kEnter:
            if (mode == 3) {
                k.action = StudyKey::Action::CheckSpelling;
            }
            return k;
        case kLeft:
            // While text is being edited, Left and Right are left to the edit field to move the
            // cursor. Up and Down below change the word even then, and are marked consumed.
            if (!editing) {
                k.action = StudyKey::Action::PreviousWord;
            }
            return k;
        case kRight:
            if (!editing) {
                k.action = StudyKey::Action::NextWord;
            }
            return k;
        case kUp:
            k.action = StudyKey::Action::PreviousWord;
            k.consumed = true;
            return k;
        case kDown:
            k.action = StudyKey::Action::NextWord;
            k.consumed = true;
            return k;
        default:
            break;
    }
    // Qt's codes for letter keys equal the capital letters, with or without Shift. 'C' gives slot
    // 2, the same slot that OptionName calls "TipC".
    if (key >= 'A' && key <= 'D' && (mode == 1 || mode == 2)) {
        k.action = StudyKey::Action::Choose;
        k.slot = key - 'A';
        k.consumed = true;
    }
    return k;
}

QString ShownMeaning(const QString& meaning) {
    const qsizetype amp = meaning.indexOf(u'&');
    return amp < 0 ? meaning : meaning.left(amp);
}

QString WordMarkup(const QString& word) {
    return QStringLiteral("{f 5}{c #000000}") + word + QStringLiteral("{/c}{/f}");
}

QString PhoneticMarkup(const QString& phonetic) {
    return QStringLiteral("{f 10}") + phonetic + QStringLiteral("{/f}");
}

int PhoneticLabelWidth(int textWidth) {
    return textWidth + 25;
}

int PhoneticLabelWidth(const QString& phonetic, const QFont& font10) {
    return PhoneticLabelWidth(QFontMetrics(font10).horizontalAdvance(phonetic));
}

TextRange FindWordHighlight(const QString& sentence, const QString& word) {
    TextRange range;
    if (word.isEmpty() || sentence.isEmpty()) {
        return range;
    }
    // Blanks inside the word become "_" in both the word and the copy, so that a phrase survives
    // the splitting at blanks below. For "look after" in "They look after cats", the copy is "They
    // look_after cats" and the range is 5 to 15.
    QString token = word;
    token.replace(u' ', u'_');
    QString copy = sentence;
    copy.replace(word, token, Qt::CaseInsensitive);  // same length: positions carry over
    const QString lowerToken = token.toLower();
    qsizetype position = 0;
    while (position <= copy.size()) {
        qsizetype blank = copy.indexOf(u' ', position);
        if (blank < 0) {
            blank = copy.size();
        }
        // Only the start of a piece has to match, and the whole piece is marked: "book" also
        // highlights "books", along with any punctuation attached to it.
        if (copy.mid(position, blank - position).toLower().startsWith(lowerToken)) {
            range.start = static_cast<int>(position);
            range.end = static_cast<int>(blank);
            return range;
        }
        // After the last piece this moves past the end of the copy, which ends the loop.
        position = blank + 1;
    }
    return range;
}

QString HighlightedSentenceMarkup(const QString& sentence, const QString& word) {
    const TextRange r = FindWordHighlight(sentence, word);
    if (r.empty()) {
        return sentence;
    }
    return sentence.left(r.start) + QStringLiteral("{c #ff0000}") +
           sentence.mid(r.start, r.end - r.start) + QStringLiteral("{/c}") + sentence.mid(r.end);
}

QString SentenceForDisplay(const QString& stored) {
    return WordFromKey(stored);
}

QString StudyTitle(const QString& bookName, const QString& volumeName, int unitNumber,
                   const QString& displayName, bool hardWordMode) {
    // The hard-word list has a fixed title, whatever book, volume or unit is passed.
    if (hardWordMode) {
        return QStringLiteral("生词本");
    }
    if (displayName.isEmpty()) {
        return QStringLiteral("%1-%2-第%3单元").arg(bookName, volumeName).arg(unitNumber);
    }
    return bookName + u'-' + volumeName + u'-' + displayName;
}

QString UnitDisplayKey(int bookId, const QString& volumeName, int unitNumber) {
    return QString::number(bookId) + u'-' + volumeName + u'-' + QString::number(unitNumber);
}

int ToggledStudyMode(int mode) {
    // Any step other than 0 goes back to 0, so steps 2 and 3 are not remembered.
    return mode == 0 ? 1 : 0;
}

}  // namespace vobi
