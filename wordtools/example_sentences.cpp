/*
 * Reads a word's example sentences by key from a SQLite file, with a new query per call.
 */
#include "wordtools/example_sentences.h"

#include "content/db_text.h"
#include "content/sqlite_query.h"

namespace vobi {

int CountExampleSentences(const QString& word, const QString& sentencesPath) {
    SqlQuery q(sentencesPath, "select count(*) from word where Word=?1;", {WordToKey(word)});
    return q.next() ? q.integer(0) : 0;
}

bool LoadExampleSentence(const QString& word, int n, ExampleSentence& sentence,
                         const QString& sentencesPath) {
    if (n < 1) {
        return false;
    }
    // n counts from 1 and the offset from 0, so n = 3 skips two rows; `sentence` stays untouched
    // when no row comes back.
    SqlQuery q(sentencesPath, "select * from word where Word=?1 limit 1 offset ?2;",
               {WordToKey(word), n - 1});
    if (!q.next()) {
        return false;
    }
    sentence.hasSound = q.text(2) == QLatin1String("1");
    sentence.english = q.text(3);
    sentence.chinese = q.text(4);
    return true;
}

}  // namespace vobi
