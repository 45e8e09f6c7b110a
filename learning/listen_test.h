#pragma once

#include "learning/write_test.h"

#include <QString>
#include <QStringList>

#include <array>

namespace vobi {

// The window-free part of the listening test (tab "tabListen"): the items of a unit and the
// four options of a question. The counters and timers are a TestProgress (write_test.h).

enum ListenKind { kListenNone = -1, kListenWords = 0, kListenSentences = 1 };

// What the test asks: the words of a unit (word test), or its listening sentences with their
// translations, position by position (sentence test).
struct ListenItems {
    QStringList words;
    QStringList sentences;
    QStringList translations;
    int unit = 0;  // the tested unit, also the folder of the sentence sounds

    int count(int kind) const {
        return static_cast<int>(kind == kListenSentences ? sentences.size() : words.size());
    }
};

// Reads the items of one unit of a book's volume (name as shown): the unit's words from the
// book database, or the rows of the listening database "<id>L" (second column the sentence,
// fifth its translation).
ListenItems LoadListenItems(int kind, int bookId, const QString& volume, int unit);

// The four options of a question. An option without a text (a unit with fewer than four
// distinct items) is shown empty and disabled.
struct ListenQuestion {
    int right = 0;
    std::array<QString, 4> words;         // word test
    std::array<QString, 4> sentences;     // sentence test, English
    std::array<QString, 4> translations;  // sentence test, Chinese
    std::array<bool, 4> enabled{};
};

ListenQuestion BuildListenWordQuestion(const QStringList& words, const QString& word, int right,
                                       const RandomIndex& random);
// `position`: the asked sentence's position in `sentences`.
ListenQuestion BuildListenSentenceQuestion(const QStringList& sentences,
                                           const QStringList& translations, int position, int right,
                                           const RandomIndex& random);

}  // namespace vobi
