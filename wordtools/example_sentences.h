#pragma once

#include <QString>

namespace vobi {

// One example sentence of a word from liju.db (table word: column 2 "1" when the sentence
// has a sound file, column 3 the English sentence, column 4 its Chinese translation).
struct ExampleSentence {
    bool hasSound = false;
    QString english;  // as stored: apostrophes as backquotes
    QString chinese;
};

// Number of example sentences of a word (apostrophes may be given either way); 0 when the
// word has none or the database cannot be read. `sentencesPath`: the dictionary store's
// liju.db.
int CountExampleSentences(const QString& word, const QString& sentencesPath);

// Sentence n (1-based, in stored order) of a word. False when there is none.
bool LoadExampleSentence(const QString& word, int n, ExampleSentence& sentence,
                         const QString& sentencesPath);

}  // namespace vobi
