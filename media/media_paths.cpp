/*
 * Builds cache file names and server paths from words and listening texts. The word builders go
 * through WordFile, which derives the letter folder and has JoinChecked test each part; the server
 * paths are then cut from those local names, so a refused name gives an empty server path too.
 * Listening names have their own replacements, and only their server path is escaped. The sole
 * shared state is the root override, guarded by a mutex.
 */
#include "media/media_paths.h"

#include "content/db_text.h"
#include "platform/paths.h"

#include <QStringList>

#include <cstring>
#include <mutex>

namespace vobi {
namespace {

std::mutex& RootMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared string, so callers must hold RootMutex for as long as they use
// it.
QString& RootOverride() {
    static QString root;
    return root;
}

const QChar kBlank(QLatin1Char(' '));
const QChar kUnderscore(QLatin1Char('_'));

// The word as it stands in file names: apostrophes as back-quotes.
QString WordPart(const QString& word, bool lower, bool underscores) {
    QString part = WordToKey(lower ? word.toLower() : word);
    if (underscores) {
        part.replace(kBlank, kUnderscore);
    }
    return part;
}

// Joins name parts with "/" after checking each one; "" when any is refused.
QString JoinChecked(const QStringList& parts) {
    for (const QString& part : parts) {
        if (!IsSafeNamePart(part)) {
            return {};
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString WordFile(const QString& folder, const QString& word, const QString& suffix, bool lower,
                 bool underscores) {
    const QString first = FirstLetterFolder(word);
    if (first.isEmpty()) {
        return {};
    }
    // Split first because JoinChecked refuses a part that contains "/", which "sound/En" as a
    // whole does.
    const QStringList folders = folder.split(QLatin1Char('/'));
    const QString name = WordPart(word, lower, underscores) + suffix;
    return JoinChecked(folders + QStringList{first, name});
}

}  // namespace

QString SoundRoot() {
    {
        // The override is copied into the return value before the lock is released; AppDataFolder
        // runs without the lock.
        std::lock_guard lock(RootMutex());
        if (!RootOverride().isEmpty()) {
            return RootOverride();
        }
    }
    return AppDataFolder();
}

void SetSoundRootOverride(const QString& folder) {
    std::lock_guard lock(RootMutex());
    RootOverride() = folder;
}

bool IsSafeNamePart(const QString& part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
        return false;
    }
    if (part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) ||
        part.contains(QChar(0))) {
        return false;
    }
    // Counted in bytes, suffix included: with ".mp3" a word may take 251 bytes, which is 83
    // characters of three bytes each.
    return part.toUtf8().size() <= 255;
}

QString FirstLetterFolder(const QString& word) {
    const QString lower = word.toLower();
    if (lower.isEmpty()) {
        return {};
    }
    // Keep a surrogate pair whole.
    const int length = lower.at(0).isHighSurrogate() && lower.size() > 1 ? 2 : 1;
    // Uses the same key mapping as the file name. The result is checked later as a folder name, so
    // ".net" is refused because its folder would be ".".
    return WordToKey(lower.left(length));
}

QString BritishSoundName(const QString& word) {
    // Lower case with blanks kept: "New York" gives "sound/En/n/new york.mp3".
    return WordFile(QStringLiteral("sound/En"), word, QStringLiteral(".mp3"), true, false);
}

QString AmericanSoundName(const QString& word) {
    // Case kept and blanks replaced: "New York" gives "sound/An/n/New_York.mp3"; the folder letter
    // is lower case all the same.
    return WordFile(QStringLiteral("sound/An"), word, QStringLiteral(".mp3"), false, true);
}

QString SentenceSoundName(const QString& word, int n) {
    // The number follows the word without a separator: "apple" with 2 ends in "apple2.mp3".
    return WordFile(QStringLiteral("liju/LijuSound"), word, QStringLiteral("%1.mp3").arg(n), false,
                    true);
}

QString WordImageName(const QString& word) {
    return WordFile(QStringLiteral("image"), word, QStringLiteral(".png"), false, true);
}

QString ListeningSoundName(int bookId, const QString& volume, int unit, const QString& text) {
    // Each part is checked as given and again after the replacements.
    const QStringList raw{QString::number(bookId), volume, QStringLiteral("Unit%1").arg(unit),
                          text + QStringLiteral(".mp3")};
    if (JoinChecked(raw).isEmpty()) {
        return {};
    }
    QStringList parts{QStringLiteral("Listen")};
    for (const QString& part : raw) {
        // For example 3, "Book 1", 2 and "Hello?" give "Listen/3/Book_1/Unit2/Hello`.mp3".
        parts.append(ReplaceListeningName(part));
    }
    return JoinChecked(parts);
}

QString BritishSoundServerPath(const QString& word) {
    const QString name = BritishSoundName(word);
    // Drops the nine characters of "sound/En/", leaving "a/apple.mp3" for "apple". A change to the
    // local folder name must change this offset as well; the American path relies on the same
    // length.
    return name.isEmpty() ? QString() : QStringLiteral("/Vobi/Sound/") + name.mid(9);
}

QString AmericanSoundServerPath(const QString& word) {
    const QString name = AmericanSoundName(word);
    return name.isEmpty() ? QString() : QStringLiteral("/Vobi/Sound/") + name.mid(9);
}

QString SentenceSoundServerPath(const QString& word, int n) {
    const QString name = SentenceSoundName(word, n);
    // Drops only "liju/", so "LijuSound/" stays in the server path.
    return name.isEmpty() ? QString() : QStringLiteral("/Vobi/") + name.mid(5);
}

QString WordImageServerPath(const QString& word) {
    const QString name = WordImageName(word);
    return name.isEmpty() ? QString() : QStringLiteral("/Vobi/") + name;
}

QString ListeningSoundServerPath(int bookId, const QString& volume, int unit, const QString& text) {
    if (ListeningSoundName(bookId, volume, unit, text).isEmpty()) {
        return {};
    }
    // The four texts are filled in by a single arg call, so a "%1" inside the volume or text is
    // not taken for a placeholder.
    QString path = QStringLiteral("/Vobi/Listen/%1/%2/Unit%3/%4.mp3")
                       .arg(QString::number(bookId), volume, QString::number(unit), text);
    // Must precede the escaping, which lets "%" through unchanged: "50%" becomes "50``" and then
    // "50%60%60". The local name keeps its "%".
    path.replace(QLatin1Char('%'), QStringLiteral("``"));
    return EscapeUrlPath(ReplaceListeningName(path));
}

QString ReplaceListeningName(const QString& path) {
    QString result = path;
    result.replace(QStringLiteral("?.mp3"), QStringLiteral("`.mp3"));
    // Has to run before blanks become underscores, or "? " would no longer be found. "What's up?
    // Yes?.mp3" ends as "What`s_up`_Yes`.mp3"; a "?" in any other position stays.
    result.replace(QStringLiteral("? "), QStringLiteral("` "));
    result.replace(kBlank, kUnderscore);
    result.replace(QLatin1Char('\''), QLatin1Char('`'));
    return result;
}

QString EscapeUrlPath(const QString& path) {
    static const char kHex[] = "0123456789abcdef";
    QString result;
    const QByteArray bytes = path.toUtf8();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                           (b >= '0' && b <= '9') ||
                           (b != 0 && std::strchr("!'()*-./:_~%", b) != nullptr);
        const qsizetype needed = plain ? 1 : 3;
        // With 1022 characters written, an escape would reach 1025, so the result ends at 1022.
        if (result.size() + needed > 1024) {
            break;  // never cut an escape in half
        }
        if (plain) {
            result.append(QLatin1Char(c));
        } else {
            // One escape per UTF-8 byte: "é" is C3 A9 and becomes "%c3%a9".
            result.append(QLatin1Char('%'));
            result.append(QLatin1Char(kHex[b >> 4]));
            result.append(QLatin1Char(kHex[b & 15]));
        }
    }
    return result;
}

QString SoundRootPath(const QString& relative) {
    // Passes a refused name on as empty, so that callers do not get the root folder itself as a
    // file path.
    return relative.isEmpty() ? QString() : SoundRoot() + QLatin1Char('/') + relative;
}

}  // namespace vobi
