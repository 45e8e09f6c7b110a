#pragma once

#include <QString>

namespace vobi {

// The media cache below the sound root and the matching resource-server paths.
//
// Local files (sound root + ...)            Server path
//   /sound/En/<f>/<word lower>.mp3           /Vobi/Sound/<f>/<word lower>.mp3
//   /sound/An/<f>/<word, " "->"_">.mp3       /Vobi/Sound/<f>/<word, " "->"_">.mp3
//   /Listen/<book>/<volume>/Unit<n>/<text>.mp3   /Vobi/Listen/... (replaced, escaped)
//   /liju/LijuSound/<f>/<word><n>.mp3        /Vobi/LijuSound/<f>/<word><n>.mp3
//   /image/<f>/<word>.png                    /Vobi/image/<f>/<word>.png
//   /sound/Write/right.mp3, wrong.mp3        (installed only)
// <f> is the first character of the lower-cased word. Apostrophes in words travel as
// back-quotes (WordToKey).
//
// Names built from words, sentences, volume names and listening texts are outside
// input: a name part that is empty, "." or "..", contains "/", "\" or NUL, or is longer
// than 255 UTF-8 bytes is refused and the builder returns an empty text. Linux file
// names can hold every other character, so nothing else is mapped.

// AppDataFolder(), unless SetSoundRootOverride gave another folder.
QString SoundRoot();
void SetSoundRootOverride(const QString& folder);  // "" restores the default

// True when `part` may stand as one file or folder name below the cache.
bool IsSafeNamePart(const QString& part);

// First character of the lower-cased word ("" for an empty word).
QString FirstLetterFolder(const QString& word);

// Relative paths (no leading separator) below the sound root; "" when refused.
QString BritishSoundName(const QString& word);
QString AmericanSoundName(const QString& word);
QString SentenceSoundName(const QString& word, int n);
QString WordImageName(const QString& word);
QString ListeningSoundName(int bookId, const QString& volume, int unit, const QString& text);

// Server paths; "" when refused. The word, sentence and picture paths are not escaped;
// the listening path is replaced and escaped (at most 1024 characters).
QString BritishSoundServerPath(const QString& word);
QString AmericanSoundServerPath(const QString& word);
QString SentenceSoundServerPath(const QString& word, int n);
QString WordImageServerPath(const QString& word);
QString ListeningSoundServerPath(int bookId, const QString& volume, int unit, const QString& text);

// The four replacements of listening names, in order: "?.mp3" -> "`.mp3", "? " -> "` ",
// " " -> "_", "'" -> "`".
QString ReplaceListeningName(const QString& path);

// UTF-8, then every byte other than A-Z a-z 0-9 ! ' ( ) * - . / : _ ~ % as "%xx" (lower-case
// hex); the result is cut to 1024 characters.
QString EscapeUrlPath(const QString& path);

// SoundRoot() + "/" + relative ("" when relative is "").
QString SoundRootPath(const QString& relative);

}  // namespace vobi
