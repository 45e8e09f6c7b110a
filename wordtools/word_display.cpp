#include "wordtools/word_display.h"

namespace vobi {

QString FirstMeaning(const QString& meaning) {
    const qsizetype amp = meaning.indexOf(u'&');
    return amp < 0 ? meaning : meaning.left(amp);
}

QString MeaningLines(const QString& meaning) {
    QString lines = meaning;
    lines.replace(u'&', u'\n');
    return lines;
}

QString PhoneticWithoutMark(const QString& phonetic) {
    QString text = phonetic;
    text.remove(QStringLiteral("美"));
    return text;
}

QString BookRowPhoneticMarkup(const QString& americanPhonetic) {
    return QStringLiteral("{f 1}<i LijuOn.png 1 0>") + PhoneticWithoutMark(americanPhonetic) +
           QStringLiteral("{/f}");
}

QString BookRowMeaningMarkup(const QString& meaning) {
    return QStringLiteral("{f 1}") + FirstMeaning(meaning) + QStringLiteral("{/f}");
}

HighlightRange FindLookupHighlight(const QString& sentence, const QString& word) {
    HighlightRange range;
    if (word.isEmpty()) {
        return range;
    }
    const QString lowerWord = word.toLower();
    qsizetype position = 0;
    while (position < sentence.size()) {
        qsizetype blank = sentence.indexOf(u' ', position);
        if (blank < 0) {
            blank = sentence.size();
        }
        if (sentence.mid(position, blank - position).toLower().startsWith(lowerWord)) {
            range.start = static_cast<int>(position);
            range.end = static_cast<int>(blank);
            return range;
        }
        position = blank + 1;
    }
    return range;
}

}  // namespace vobi
