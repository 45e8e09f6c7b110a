/*
 * Turns a volume's words into the text lines of the game's data file and saves them. GameDataLines
 * gathers the lines from the source's strings and callbacks, GameDataBytes encodes them, and
 * WriteGameDataFile does the encoding and the saving together. The length limit is applied only
 * while encoding, so the line list can still hold longer text than the file does.
 */
#include "learning/game_data.h"

#include "content/db_text.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vobi {
namespace {

constexpr qsizetype kLineBytes = 256;  // with the CR LF

// The line in the code page, cut so that it fits with its CR LF: whole characters only.
QByteArray AnsiLine(const QString& line) {
    QByteArray bytes = ToAnsi(line);
    if (bytes.size() <= kLineBytes - 2) {
        return bytes;
    }
    QString cut = line;
    // The limit counts encoded bytes, so the text is shortened from its end and encoded again
    // until it fits in 254. A surrogate pair is dropped as a whole, since half of one is not a
    // character.
    while (!cut.isEmpty() && bytes.size() > kLineBytes - 2) {
        cut.chop(cut.size() >= 2 && cut.back().isLowSurrogate() ? 2 : 1);
        bytes = ToAnsi(cut);
    }
    return bytes;
}

}  // namespace

QStringList GameDataLines(const GameDataSource& source) {
    QStringList lines;
    lines << (source.userName.isEmpty() ? QStringLiteral("游客") : source.userName)
          << source.bookName << source.volumeName << QString::number(source.unitCount)
          << (!source.photoPath.isEmpty() && QFileInfo(source.photoPath).isFile()
                  ? source.photoPath
                  : QStringLiteral("Null"))
          << QStringLiteral("--");
    for (int unit = 1; unit <= source.unitCount; ++unit) {
        lines << QString::number(unit);
        // Without a word callback each unit still gets its number line, so the headings match the
        // unit count written above.
        if (!source.unitWords) {
            continue;
        }
        for (const QString& key : source.unitWords(unit)) {
            const QString word = WordFromKey(key);
            QString meaning = source.meaning ? source.meaning(word) : QString();
            meaning = meaning.section(u'&', 0, 0);
            // A line break inside a meaning would start a line of its own.
            meaning.replace(u'\r', u' ').replace(u'\n', u' ');
            // A meaning that starts with "&" is blank after the cut, so its word gets no line.
            if (!meaning.trimmed().isEmpty()) {
                lines << word + u'*' + meaning;
            }
        }
    }
    return lines;
}

QByteArray GameDataBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += AnsiLine(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteGameDataFile(const QString& path, const QStringList& lines) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = GameDataBytes(lines);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace vobi
