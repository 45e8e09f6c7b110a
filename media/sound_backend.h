#pragma once

// The interface between the sound commands and what plays them. Header only: the sound
// module implements it without linking any of the program's libraries.

#include <QString>

namespace vobi {

// Numeric results of a sound command; 0 is success.
enum SoundError {
    kSoundOk = 0,
    kSoundUnrecognizedCommand = 261,  // the first word is not open, play, stop or close
    kSoundUnknownAlias = 263,         // no device is open under that alias
    kSoundFileNotFound = 275,         // the file of an open command does not exist
    kSoundCannotReadFile = 286,       // the file exists but is empty or cannot be read
    kSoundAliasInUse = 289,           // open on an alias that is already open
    kSoundMissingParameter = 417,     // no path, no alias or an alias with blanks
};

// Where the parsed commands go. Open is called on the sending thread and judges the file
// at once (so that its result can be returned); the player work itself may be queued to
// another thread. Play, Stop and Close never fail and ignore unknown aliases.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual int Open(const QString& alias, const QString& path) = 0;
    virtual void Play(const QString& alias) = 0;
    virtual void Stop(const QString& alias) = 0;
    virtual void Close(const QString& alias) = 0;
};

}  // namespace vobi
