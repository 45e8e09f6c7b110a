#pragma once

#include <QString>

namespace vobi {

// How the hard-word book and the lookup window show a dictionary entry.

// The meaning up to its first "&" (all of it when there is none): the first sense.
QString FirstMeaning(const QString& meaning);
// Every "&" of the meaning becomes a line break: one sense a line.
QString MeaningLines(const QString& meaning);
// The American phonetic with every "美" (the dictionary's "American" mark) removed.
QString PhoneticWithoutMark(const QString& phonetic);
// A book row's "ByinbiaoAn": the loudspeaker picture, then the phonetic, in font 1.
QString BookRowPhoneticMarkup(const QString& americanPhonetic);
// A book row's "JieShi": the first sense in font 1.
QString BookRowMeaningMarkup(const QString& meaning);

// The word to mark red in an example sentence of the lookup window. The sentence is split
// at each blank; the first piece that, lower-cased, begins with the lower-cased word is
// marked from its start to the next blank (or the end of the text): for "cat", "cats."
// is marked, "bobcat" is not. [start, end) in the sentence; start -1 when nothing matches.
struct HighlightRange {
    int start = -1;
    int end = -1;
    bool empty() const { return start < 0 || end <= start; }
};
HighlightRange FindLookupHighlight(const QString& sentence, const QString& word);

}  // namespace vobi
