/*
 * Turns four hand-edited text files into one checked ContentSource, stopping at the first problem
 * with a message that names the file and, where known, the line. The loaders run in a fixed order
 * because each checks against what the earlier ones stored: sentences need the dictionary index,
 * and books need both the dictionary and the sentences. The helpers throw SourceError, and
 * LoadContentSource turns that into a false result and an error text. Books are read as a flat
 * list of keyword lines in which each volume, unit or word line belongs to the latest parent above
 * it.
 */
#include "tools/content/content_source.h"

#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <stdexcept>

namespace vobi {
namespace {

// Bad source data: reported as "file:line: message".
struct SourceError : std::runtime_error {
    SourceError(const QString& where, int line, const QString& message)
        : std::runtime_error((line > 0
                                  ? QStringLiteral("%1:%2: %3").arg(where).arg(line).arg(message)
                                  : QStringLiteral("%1: %2").arg(where, message))
                                 .toStdString()) {}
};

// The number is the 1-based position in the file, counting the dropped blank and comment lines
// too, so it matches what an editor shows.
struct SourceLine {
    int number;
    QString text;  // trimmed, never empty, never a comment
};

// Reads a UTF-8 text file into its meaningful lines (blank lines and "#" comments dropped).
QList<SourceLine> ReadLines(const QString& path, const QString& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SourceError(name, 0, QStringLiteral("cannot read the file"));
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QList<SourceLine> lines;
    // Splitting the raw bytes before decoding is possible because the byte 0x0A never occurs
    // inside a multi-byte UTF-8 character. It lets a decoding error be tied to its own line.
    const QList<QByteArray> raw = bytes.split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Each line gets a fresh decoder, so the error state of one line cannot carry over to the
        // next. The decoding itself happens on conversion to QString, which is why hasError is
        // asked only afterwards.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(raw[i]);
        if (decoder.hasError()) {
            throw SourceError(name, int(i + 1), QStringLiteral("not valid UTF-8"));
        }
        // Trimming also removes the carriage return that a CRLF file leaves at the end of each
        // piece. A "#" starts a comment only as the first visible character; later in a line it is
        // ordinary text.
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        lines.append({int(i + 1), trimmed});
    }
    return lines;
}

// Empty fields are kept, so callers can rely on the field count: "a | | c" gives three fields, the
// middle one empty. A trailing separator likewise adds an empty last field.
QStringList SplitFields(const QString& text, QChar separator) {
    QStringList fields = text.split(separator);
    for (QString& field : fields) {
        field = field.trimmed();
    }
    return fields;
}

// Text that goes into INI files and escaped columns must survive the ANSI code page.
void RequireAnsi(const QString& text, const QString& name, int line, const QString& what) {
    // A character that the code page lacks does not come back unchanged from the round trip, so
    // comparing with the input finds it without a table of allowed characters.
    if (FromAnsi(ToAnsi(text)) != text) {
        throw SourceError(name, line,
                          QStringLiteral("%1 \"%2\" cannot be written in the %3 code page")
                              .arg(what, text, QString::fromLatin1(AnsiCodePage())));
    }
}

// Words end up in file names, SQL keys and INI keys: letters, blanks, apostrophes,
// hyphens and dots only, single blanks between parts.
void CheckWord(const QString& word, const QString& name, int line) {
    // The first character must be a letter, and each blank must be followed by at least one more
    // allowed character. "ice cream" and "don't" pass; "ice  cream" with two blanks, "-ing" and
    // "café" fail.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z][A-Za-z'.\\-]*( [A-Za-z'.\\-]+)*$"));
    if (!pattern.match(word).hasMatch()) {
        throw SourceError(
            name, line,
            QStringLiteral("bad word \"%1\" (letters, single blanks, ' - . only)").arg(word));
    }
}

// Sentences name sound files (listening items) and are shown highlighted word by word:
// no backquotes, no characters that cannot stand in a file name, single blanks.
void CheckEnglishSentence(const QString& sentence, const QString& name, int line) {
    static const QRegularExpression forbidden(QStringLiteral("[`/\\\\:*\"<>|%&]"));
    if (sentence.isEmpty() || forbidden.match(sentence).hasMatch() ||
        sentence.contains(QStringLiteral("  ")) || sentence.contains(u'\t')) {
        throw SourceError(
            name, line,
            QStringLiteral(
                "bad English sentence \"%1\" (no ` / \\ : * \" < > | %% &, single blanks)")
                .arg(sentence));
    }
    // The limit 0x7e is the last printable ASCII character. A typographic apostrophe (U+2019) is
    // therefore rejected, while the plain one in "don't" passes.
    for (QChar c : sentence) {
        if (c.unicode() > 0x7e) {
            throw SourceError(name, line,
                              QStringLiteral("English sentence \"%1\" holds a non-ASCII character")
                                  .arg(sentence));
        }
    }
}

// Checks only that the text is present and fits the ANSI code page, not which script it uses, so a
// series or book name in Latin letters passes as well. The label in what goes into the error
// message.
void CheckChinese(const QString& text, const QString& name, int line, const QString& what) {
    if (text.isEmpty()) {
        throw SourceError(name, line, QStringLiteral("%1 is empty").arg(what));
    }
    RequireAnsi(text, name, line, what);
}

// Fills the word list and its index together. It has to run first, because the later loaders
// accept only words found in dictionaryIndex.
void LoadDictionary(const QString& folder, ContentSource* source) {
    const QString name = QStringLiteral("dictionary.txt");
    for (const SourceLine& line : ReadLines(QDir(folder).filePath(name), name)) {
        const QStringList f = SplitFields(line.text, u'|');
        if (f.size() != 5) {
            throw SourceError(
                name, line.number,
                QStringLiteral("expected 5 fields \"word | part of speech | British IPA "
                               "| American IPA | meaning\", found %1")
                    .arg(f.size()));
        }
        // The initializer relies on the members of DictionaryEntry being declared in the same
        // order as the fields of the line.
        DictionaryEntry entry{f[0], f[1], f[2], f[3], f[4]};
        CheckWord(entry.word, name, line.number);
        if (source->dictionaryIndex.contains(entry.word)) {
            throw SourceError(name, line.number,
                              QStringLiteral("\"%1\" is listed twice").arg(entry.word));
        }
        // "0" marks a missing phonetic and is accepted only for the British one. An American "0"
        // is refused like an empty field, so each entry has at least one real phonetic.
        if (entry.partOfSpeech.isEmpty() || entry.british.isEmpty() || entry.american.isEmpty() ||
            entry.american == u"0") {
            throw SourceError(name, line.number,
                              QStringLiteral("part of speech and both phonetics are required "
                                             "(British may be 0)"));
        }
        RequireAnsi(entry.partOfSpeech, name, line.number, QStringLiteral("part of speech"));
        CheckChinese(entry.meaning, name, line.number, QStringLiteral("meaning"));
        // The field is already trimmed, so this finds blanks next to an inner "&" and senses that
        // are empty. "n. 苹果&n. 苹果树" passes as two senses; "n. 苹果& n. 苹果树" and "n. 苹果&" fail.
        for (const QString& sense : entry.meaning.split(u'&')) {
            if (sense.trimmed().isEmpty() || sense != sense.trimmed()) {
                throw SourceError(name, line.number,
                                  QStringLiteral("empty sense or blanks around \"&\" in \"%1\"")
                                      .arg(entry.meaning));
            }
        }
        // The size before the append is the position the new entry is about to take: the first
        // word gets 0, the second 1. Swapping the two lines would make each index one too high.
        source->dictionaryIndex.insert(entry.word, source->dictionary.size());
        source->dictionary.append(entry);
    }
    if (source->dictionary.isEmpty()) {
        throw SourceError(name, 0, QStringLiteral("no words"));
    }
}

void LoadSentences(const QString& folder, ContentSource* source) {
    const QString name = QStringLiteral("sentences.txt");
    QSet<QString> seen;
    for (const SourceLine& line : ReadLines(QDir(folder).filePath(name), name)) {
        const QStringList f = SplitFields(line.text, u'|');
        if (f.size() != 3) {
            throw SourceError(
                name, line.number,
                QStringLiteral("expected 3 fields \"word | English | Chinese\", found %1")
                    .arg(f.size()));
        }
        // The lookup is exact, including case, so "Cat" is refused when the dictionary lists only
        // "cat". A word that passes has already been through CheckWord.
        if (!source->dictionaryIndex.contains(f[0])) {
            throw SourceError(name, line.number,
                              QStringLiteral("\"%1\" is not in dictionary.txt").arg(f[0]));
        }
        CheckEnglishSentence(f[1], name, line.number);
        CheckChinese(f[2], name, line.number, QStringLiteral("translation"));
        // Lines were split at the line feed, so it cannot occur in either part and the joined key
        // is unambiguous. The same sentence may stand under two different words; only a repeat
        // under one word is an error.
        const QString pairKey = f[0] + u'\n' + f[1];
        if (seen.contains(pairKey)) {
            throw SourceError(name, line.number,
                              QStringLiteral("sentence listed twice for \"%1\"").arg(f[0]));
        }
        seen.insert(pairKey);
        source->sentences[f[0]].append({f[1], f[2]});
    }
}

// Splits at the first colon only, so the value may hold further colons. The keyword is
// lower-cased, which makes "Book:" and "book:" equal. A line with no colon, or with nothing before
// it, is refused.
QPair<QString, QString> SplitKeyword(const SourceLine& line, const QString& name) {
    const qsizetype colon = line.text.indexOf(u':');
    if (colon <= 0) {
        throw SourceError(name, line.number, QStringLiteral("expected \"keyword: value\""));
    }
    return {line.text.left(colon).trimmed().toLower(), line.text.mid(colon + 1).trimmed()};
}

// Accepts 1 to 99999. Empty text, other characters and numbers too large for an int all make toInt
// report failure and end in the same error.
int ParsePositive(const QString& text, const QString& name, int line, const QString& what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0 || value > 99999) {
        throw SourceError(name, line,
                          QStringLiteral("%1 \"%2\" is not a positive number").arg(what, text));
    }
    return value;
}

// Works as a small state machine whose state is the last book, its last volume and that volume's
// last unit. The single lines are checked while reading; whether units are complete and the
// default exists can be judged only after the last line, so those checks follow the loop.
void LoadBooks(const QString& folder, ContentSource* source) {
    const QString name = QStringLiteral("books.txt");
    static const QRegularExpression tablePattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression filePattern(QStringLiteral("^[A-Za-z0-9_\\-]+\\.db$"));
    int defaultLine = 0;
    // UnitSource holds no line number, so the lines are kept here for the checks after the loop.
    // They need exactly one number for each appended unit.
    QList<int> unitLines;  // line of every unit, in file order
    for (const SourceLine& line : ReadLines(QDir(folder).filePath(name), name)) {
        const auto [keyword, value] = SplitKeyword(line, name);
        if (keyword == u"series") {
            const QStringList f = SplitFields(value, u'|');
            // A series name that is already set means a second "series:" line, which is refused
            // together with a malformed one. The table name becomes an SQL identifier, and "root"
            // is excluded in any mix of upper and lower case.
            if (!source->seriesName.isEmpty() || f.size() != 2 || f[0].isEmpty() ||
                !tablePattern.match(f[1]).hasMatch() ||
                f[1].compare(u"root", Qt::CaseInsensitive) == 0) {
                throw SourceError(
                    name, line.number,
                    QStringLiteral("one \"series: name | table\" line is expected; the table "
                                   "is a plain identifier other than root"));
            }
            CheckChinese(f[0], name, line.number, QStringLiteral("series name"));
            // The series name is looked up as a plain SQL literal.
            if (f[0].contains(u'\'')) {
                throw SourceError(name, line.number,
                                  QStringLiteral("the series name must not hold an apostrophe"));
            }
            source->seriesName = f[0];
            source->seriesTable = f[1];
        } else if (keyword == u"hardword") {
            if (!filePattern.match(value).hasMatch()) {
                throw SourceError(
                    name, line.number,
                    QStringLiteral("hard-word file \"%1\" must be a plain name ending in .db")
                        .arg(value));
            }
            source->hardWordFile = value;
        } else if (keyword == u"default") {
            const QStringList f = SplitFields(value, u'|');
            if (f.size() != 3) {
                throw SourceError(name, line.number,
                                  QStringLiteral("expected \"default: book id | volume | unit\""));
            }
            // Whether this book, volume and unit exist cannot be checked yet, as the line may
            // stand above the books it names. Only the numbers are checked here.
            source->defaultBookId =
                ParsePositive(f[0], name, line.number, QStringLiteral("book id"));
            source->defaultVolume = f[1];
            source->defaultUnit = ParsePositive(f[2], name, line.number, QStringLiteral("unit"));
            defaultLine = line.number;
        } else if (keyword == u"book") {
            const QStringList f = SplitFields(value, u'|');
            if (f.size() < 2 || f.size() > 3) {
                throw SourceError(name, line.number,
                                  QStringLiteral("expected \"book: id | name [| new or hot]\""));
            }
            BookSource book;
            book.id = ParsePositive(f[0], name, line.number, QStringLiteral("book id"));
            book.name = f[1];
            CheckChinese(book.name, name, line.number, QStringLiteral("book name"));
            // The badge is optional, but a third field must not be empty: "book: 1 | Name |" gives
            // three fields and fails, while "book: 1 | Name" passes with no badge.
            if (f.size() == 3) {
                book.badge = f[2];
                if (book.badge != u"new" && book.badge != u"hot") {
                    throw SourceError(name, line.number,
                                      QStringLiteral("badge must be new or hot"));
                }
            }
            // Ids and names must each be unique over all books, so sharing either one with an
            // earlier book is enough to fail.
            for (const BookSource& other : source->books) {
                if (other.id == book.id || other.name == book.name) {
                    throw SourceError(name, line.number,
                                      QStringLiteral("book id or name used twice"));
                }
            }
            source->books.append(book);
        } else if (keyword == u"volume") {
            if (source->books.isEmpty()) {
                throw SourceError(name, line.number, QStringLiteral("volume before any book"));
            }
            CheckChinese(value, name, line.number, QStringLiteral("volume name"));
            // Volume names need to be unique only within their book, so two books may both have a
            // volume of the same name.
            BookSource& book = source->books.last();
            for (const VolumeSource& other : book.volumes) {
                if (other.name == value) {
                    throw SourceError(name, line.number,
                                      QStringLiteral("volume \"%1\" listed twice").arg(value));
                }
            }
            book.volumes.append({value, {}});
        } else if (keyword == u"unit") {
            if (source->books.isEmpty() || source->books.last().volumes.isEmpty()) {
                throw SourceError(name, line.number, QStringLiteral("unit before any volume"));
            }
            CheckChinese(value, name, line.number, QStringLiteral("unit title"));
            // A unit always joins the last volume of the last book. This keeps the nested lists in
            // file order, which the later walk over unitLines depends on.
            source->books.last().volumes.last().units.append({value, {}, {}});
            unitLines.append(line.number);
        } else if (keyword == u"words" || keyword == u"listen") {
            if (source->books.isEmpty() || source->books.last().volumes.isEmpty() ||
                source->books.last().volumes.last().units.isEmpty()) {
                throw SourceError(name, line.number,
                                  QStringLiteral("%1 before any unit").arg(keyword));
            }
            UnitSource& unit = source->books.last().volumes.last().units.last();
            if (keyword == u"words") {
                // A unit may have several "words:" lines, which add to one list, and the duplicate
                // check covers them all. A trailing comma yields an empty word, which fails the
                // dictionary lookup.
                for (const QString& word : SplitFields(value, u',')) {
                    if (!source->dictionaryIndex.contains(word)) {
                        throw SourceError(
                            name, line.number,
                            QStringLiteral("\"%1\" is not in dictionary.txt").arg(word));
                    }
                    if (unit.words.contains(word)) {
                        throw SourceError(
                            name, line.number,
                            QStringLiteral("\"%1\" is listed twice in the unit").arg(word));
                    }
                    // Requires LoadSentences to have run already. A listed word therefore has at
                    // least one sentence from which ListeningItems can choose.
                    if (!source->sentences.contains(word)) {
                        throw SourceError(
                            name, line.number,
                            QStringLiteral("\"%1\" has no example sentence in sentences.txt")
                                .arg(word));
                    }
                    unit.words.append(word);
                }
            } else {
                const QStringList f = SplitFields(value, u'|');
                if (f.size() != 2) {
                    throw SourceError(name, line.number,
                                      QStringLiteral("expected \"listen: English | Chinese\""));
                }
                // Explicit items are not tied to the dictionary and are not checked for repeats
                // here; repeats count once in the check of distinct items below.
                CheckEnglishSentence(f[0], name, line.number);
                CheckChinese(f[1], name, line.number, QStringLiteral("translation"));
                unit.listening.append({f[0], f[1]});
            }
        } else {
            throw SourceError(name, line.number,
                              QStringLiteral("unknown keyword \"%1\"").arg(keyword));
        }
    }

    if (source->seriesName.isEmpty() || source->books.isEmpty()) {
        throw SourceError(name, 0, QStringLiteral("a series and at least one book are required"));
    }
    if (source->hardWordFile.isEmpty()) {
        throw SourceError(name, 0, QStringLiteral("the \"hardword:\" line is missing"));
    }
    // Completeness of every unit, in file order so that the line numbers match.
    qsizetype unitIndex = 0;
    // This walk must visit the units in the order in which they were appended, because unitIndex
    // moves on by one for each unit. Skipping a unit without advancing it would put wrong line
    // numbers into the messages.
    for (const BookSource& book : std::as_const(source->books)) {
        if (book.volumes.isEmpty()) {
            throw SourceError(name, 0, QStringLiteral("book %1 has no volume").arg(book.id));
        }
        for (const VolumeSource& volume : book.volumes) {
            if (volume.units.isEmpty()) {
                throw SourceError(name, 0,
                                  QStringLiteral("volume \"%1\" has no unit").arg(volume.name));
            }
            for (const UnitSource& unit : volume.units) {
                const int line = unitLines[unitIndex++];
                // The choice questions draw three other distinct entries: four are the minimum.
                if (unit.words.size() < 4) {
                    throw SourceError(
                        name, line,
                        QStringLiteral("unit \"%1\" needs at least 4 words").arg(unit.title));
                }
                QSet<QString> distinct;
                // Counts what learners would really get, explicit or derived. Four words can still
                // give too few items: if two of them share their only sentence, just three
                // distinct ones remain.
                for (const SentencePair& item : ListeningItems(*source, unit)) {
                    distinct.insert(item.english);
                }
                if (distinct.size() < 4) {
                    throw SourceError(
                        name, line,
                        QStringLiteral("unit \"%1\" needs at least 4 distinct listening items")
                            .arg(unit.title));
                }
            }
        }
    }
    const BookSource* book = source->findBook(source->defaultBookId);
    bool found = false;
    if (book) {
        for (const VolumeSource& volume : book->volumes) {
            // The unit is a 1-based number and ParsePositive has ruled out values below 1, so only
            // the upper end is tested. A volume with 6 units accepts 1 to 6.
            found |=
                volume.name == source->defaultVolume && source->defaultUnit <= volume.units.size();
        }
    }
    if (!found) {
        throw SourceError(
            name, defaultLine,
            QStringLiteral("the \"default:\" line must name an existing book, volume and unit"));
    }
}

// The printf conversions of a format text, in order ("%%" is not one).
QString Placeholders(const QString& text) {
    QString result;
    // Stopping one short of the end keeps text[i + 1] valid and leaves a lone "%" at the very end
    // out of the result.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%') {
            continue;
        }
        if (text[i + 1] == u'%') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // Width, precision and the minus flag are skipped, so "%d:%02d" gives "%d%d". Length
        // modifiers are not skipped: "%ld" gives "%l" and will not match "%d". A bare percent sign
        // counts too: "100% ok" gives "% ", so a plain text has to write "%%".
        while (j < text.size() && (text[j].isDigit() || text[j] == u'-' || text[j] == u'.')) {
            ++j;
        }
        if (j < text.size()) {
            result += u'%';
            result += text[j];
        }
        i = j;
    }
    return result;
}

// Does two jobs in one pass: it collects the keys for checking and rebuilds the text for output.
// Unlike ReadLines it keeps blank lines, comments and indentation, because the result is a whole
// INI file and not just data.
void LoadLanguage(const QString& folder, ContentSource* source) {
    const QString name = QStringLiteral("language.ini");
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        throw SourceError(name, 0, QStringLiteral("cannot read the file"));
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw SourceError(name, 0, QStringLiteral("not valid UTF-8"));
    }
    // section (lower case) -> key (lower case) -> (value, line)
    QHash<QString, QHash<QString, QPair<QString, int>>> values;
    QString section;
    QStringList out;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const int number = int(i + 1);
        const QString trimmed = line.trimmed();
        // A file ending in a line feed leaves one empty piece after the split. Dropping it avoids
        // an extra blank line, since the final join adds its own line end.
        if (trimmed.isEmpty() && i == lines.size() - 1) {
            break;
        }
        out.append(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
            continue;
        }
        RequireAnsi(line, name, number, QStringLiteral("line"));
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']') || trimmed.size() < 3) {
                throw SourceError(name, number, QStringLiteral("bad section line"));
            }
            // Section names are compared in lower case, so "[login]" and "[Login]" are one
            // section. A section opened again later adds to the same map, and a key repeated there
            // still counts as a duplicate.
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
            continue;
        }
        // Only the first "=" separates, so a value may contain more of them. A key before the
        // first section line is refused.
        const qsizetype eq = trimmed.indexOf(u'=');
        if (section.isEmpty() || eq <= 0) {
            throw SourceError(name, number, QStringLiteral("expected key=value inside a section"));
        }
        const QString key = trimmed.left(eq).trimmed().toLower();
        if (values[section].contains(key)) {
            throw SourceError(name, number,
                              QStringLiteral("key \"%1\" appears twice in its section").arg(key));
        }
        values[section].insert(key, {trimmed.mid(eq + 1).trimmed(), number});
    }
    for (const LanguageKey& required : RequiredLanguageKeys()) {
        const QString s = QString::fromLatin1(required.section).toLower();
        const QString k = QString::fromLatin1(required.key).toLower();
        // A missing section, a missing key and an empty value all end up as an empty text here, so
        // one test covers the three.
        const auto entry = values.value(s).value(k, {QString(), 0});
        if (entry.first.isEmpty()) {
            throw SourceError(name, 0,
                              QStringLiteral("[%1] \"%2\" is missing or empty")
                                  .arg(required.section, required.key));
        }
        // Null and empty differ: a null pointer skips the check, while "" demands a text without
        // conversions. For "%d%d%d" the text "%d:%02d:%02d" passes, because only the kind and
        // order of the conversions count.
        if (required.placeholders &&
            Placeholders(entry.first) != QString::fromLatin1(required.placeholders)) {
            throw SourceError(name, entry.second,
                              QStringLiteral("[%1] \"%2\" must use the placeholders \"%3\"")
                                  .arg(required.section, required.key, required.placeholders));
        }
    }
    // The original line ends were cut off while reading, so the output has CRLF throughout,
    // whatever the source file used.
    source->languageIni = out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace

// The pointer refers to an element of books and becomes invalid once that list is changed. Null
// means that no book has this id.
const BookSource* ContentSource::findBook(int id) const {
    for (const BookSource& book : books) {
        if (book.id == id) {
            return &book;
        }
    }
    return nullptr;
}

QList<SentencePair> ListeningItems(const ContentSource& source, const UnitSource& unit) {
    if (!unit.listening.isEmpty()) {
        return unit.listening;
    }
    QList<SentencePair> items;
    QSet<QString> taken;
    for (const QString& word : unit.words) {
        // Takes the word's first sentence that no earlier word has used. If cat has A and dog has
        // A and B, the result is A, B. A word whose sentences are all taken adds nothing, so the
        // list can be shorter than the word list.
        for (const SentencePair& sentence : source.sentences.value(word)) {
            if (!taken.contains(sentence.english)) {
                taken.insert(sentence.english);
                items.append(sentence);
                break;
            }
        }
    }
    return items;
}

// The list is built on the first call and shared afterwards. Its mixed "login" and "Login"
// spellings are harmless, because LoadLanguage lower-cases both sides before comparing. Adding a
// row makes every language.ini without that key fail to load.
const QList<LanguageKey>& RequiredLanguageKeys() {
    static const QList<LanguageKey> keys = {
        {"Message", "HasUpdate", ""},
        {"Message", "UpdateFail", ""},
        {"Message", "NotUpdate", ""},
        {"Message", "NoVersion", ""},
        {"Message", "DownMp3Fail", ""},
        {"Message", "inputSuggest", ""},
        {"Message", "suggestOK", ""},
        {"Message", "suggestFail", ""},
        {"Message", "StudyHardWordOk", ""},
        {"Message", "DownOk", ""},
        {"login", "LoginOk", "%s"},
        {"login", "RegisterOk", ""},
        {"login", "BdOk", ""},
        {"login", "BackPwOk", ""},
        {"login", "PhoneError", ""},
        {"login", "PhoneNull", ""},
        {"login", "PhoneCodeFail", ""},
        {"login", "PhoneCodeNull", ""},
        {"login", "PhoneCodeError", ""},
        {"login", "PassWordLong", ""},
        {"login", "PassWordNoSame", ""},
        {"login", "PassWordNull", ""},
        {"login", "UserNameLong", ""},
        {"login", "UserNameNull", ""},
        {"Login", "NoLogin", ""},
        {"Login", "NoLoginExam", ""},
        {"Login", "NoPhone", ""},
        {"reset", "NewPhoneNull", ""},
        {"reset", "NewPwNull", ""},
        {"reset", "OldPhoneError", ""},
        {"reset", "OldPhoneNull", ""},
        {"reset", "OldPwNull", ""},
        {"reset", "PassWordNoSame", ""},
        {"reset", "PhoneReSetOk", ""},
        {"reset", "PwReSetOk", ""},
        {"reset", "RePwNull", ""},
        {"Misson", "Sign", "%d"},
        {"Misson", "Sign2", ""},
        {"Misson", "SignPush", "%d"},
        {"Misson", "Study", "%d"},
        {"Misson", "StudyPush", "%d"},
        {"Misson", "Test", "%d"},
        {"Misson", "TestPush", "%d"},
        {"Misson", "Invest", "%d"},
        {"Misson", "BdPhone", "%d"},
        {"Misson", "HomePage", "%d"},
        {"Misson", "HomePage2", ""},
        {"Misson", "SetUpApp1", "%d"},
        {"Misson", "SetUpApp2", "%d"},
        {"Misson", "SetUpApp3", "%d"},
        {"Misson", "SetUrl", "%d"},
        {"Misson", "Error", ""},
        {"write", "chose", ""},
        {"write", "chsListen", ""},
        {"write", "TestTime", "%d"},
        {"write", "CountTime", "%d%d%d"},
        {"write", "exit", ""},
        {"studyinfo", "dczs", nullptr},
        {"studyinfo", "scb", nullptr},
        {"studyinfo", "zzxx", nullptr},
        {"check", "seach", ""},
        {"check", "hardword", ""},
        {"HardWord", "AddHelp", ""},
        {"downmp3", "downing", ""},
        {"downmp3", "stop", ""},
        {"downmp3", "error", ""},
        {"fanyi", "error5", ""},
        {"fanyi", "error10", ""},
        {"fanyi", "error20", ""},
        {"fanyi", "error30", ""},
        {"fanyi", "error40", ""},
        {"fanyi", "error50", ""},
        {"fanyi", "error60", ""},
        {"weiboSina", "MyBook", "%s"},
        {"weiboSina", "Write1", ""},
        {"weiboSina", "Write2", "%d"},
        {"weiboQQ", "MyBook", "%s"},
        {"weiboQQ", "Write1", ""},
        {"weiboQQ", "Write2", "%d"},
        {"updata", "UpUniting", ""},
        {"updata", "UpUnitOk", ""},
        {"updata", "UpHwing", ""},
        {"updata", "UpHwOk", ""},
        {"updata", "UpUnitFail", ""},
        {"updata", "UpHwFail", ""},
    };
    return keys;
}

// Both pointers must be valid. After a failure the source holds whatever was read before the
// problem, so use it only when the result is true; the error text is written only on failure.
bool LoadContentSource(const QString& folder, ContentSource* source, QString* error) {
    *source = ContentSource{};
    // This order is required, as each loader looks things up in the results of those before it.
    // Only SourceError is caught; other exceptions reach the caller.
    try {
        LoadDictionary(folder, source);
        LoadSentences(folder, source);
        LoadBooks(folder, source);
        LoadLanguage(folder, source);
    } catch (const SourceError& e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

}  // namespace vobi
