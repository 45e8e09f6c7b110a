/*
 * Loads the items of a listening test and builds its four-option questions. LoadListenItems fills
 * either the words or the sentences with their translations, and the two builders turn such lists
 * into a ListenQuestion. Both leave the choice of options to DrawOptionPositions and only
 * translate the drawn positions into texts and enabled flags.
 */
#include "learning/listen_test.h"

#include "content/content_db.h"
#include "content/db_text.h"

namespace vobi {

ListenItems LoadListenItems(int kind, int bookId, const QString& volume, int unit) {
    ListenItems items;
    items.unit = unit;
    // Without a book or a valid unit the lists stay empty, so count() is 0.
    if (bookId == 0 || unit < 1) {
        return items;
    }
    if (kind == kListenSentences) {
        BookDatabase::ForListening(bookId).ListUnitRows(EscapeDbText(volume), unit, items.sentences,
                                                        items.translations);
        // Padding keeps both lists the same length, so one position serves a sentence and its
        // translation.
        while (items.translations.size() < items.sentences.size()) {
            items.translations.append(QString());
        }
    } else {
        BookDatabase::ForBook(bookId).ListUnitWords(EscapeDbText(volume), unit, items.words);
    }
    return items;
}

ListenQuestion BuildListenWordQuestion(const QStringList& words, const QString& word, int right,
                                       const RandomIndex& random) {
    ListenQuestion q;
    q.right = right;
    const std::array<int, 4> picks = DrawOptionPositions(words, word, right, -1, random);
    for (std::size_t i = 0; i < 4; ++i) {
        if (picks[i] == kRightOption) {
            q.words[i] = word;
        } else if (picks[i] >= 0) {
            q.words[i] = words.at(picks[i]);
        }
        q.enabled[i] = picks[i] != kNoOption;
    }
    return q;
}

ListenQuestion BuildListenSentenceQuestion(const QStringList& sentences,
                                           const QStringList& translations, int position, int right,
                                           const RandomIndex& random) {
    ListenQuestion q;
    q.right = right;
    const QString asked = sentences.value(position);
    const std::array<int, 4> picks = DrawOptionPositions(sentences, asked, right, -1, random);
    for (std::size_t i = 0; i < 4; ++i) {
        // The right option is drawn as a marker, not a position. Turning it into the asked
        // position, say 5, takes sentence 5 and translation 5 together.
        const int at = picks[i] == kRightOption ? position : picks[i];
        if (at >= 0) {
            q.sentences[i] = sentences.value(at);
            q.translations[i] = translations.value(at);
        }
        q.enabled[i] = picks[i] != kNoOption;
    }
    return q;
}

}  // namespace vobi
