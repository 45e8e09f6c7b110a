#pragma once

#include "media/sound_backend.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace vobi {

// The text that goes with a result of a SoundDevice call.
QString SoundErrorText(int error);

enum class SoundBackendKind {
    // Qt Multimedia, one player per alias owned by the UI thread; commands from other
    // threads are queued to it. The player is in the sound module (media/sound_module.h),
    // loaded with the first file that is opened; without the module, or without a sound
    // card, sounds play silently. Never waits for a sound to end.
    kQtMultimedia,
    // Plays nothing and keeps the command sequence (tests, benchmarks).
    kRecording,
};

std::unique_ptr<SoundBackend> CreateSoundBackend(SoundBackendKind kind);

// A back end that keeps every command it receives as text ("open <path> alias <name>",
// "play <name>", "stop <name>", "close <name>"). Open succeeds when the file exists and
// is not empty. Thread-safe.
class RecordingSoundBackend : public SoundBackend {
public:
    int Open(const QString& alias, const QString& path) override;
    void Play(const QString& alias) override;
    void Stop(const QString& alias) override;
    void Close(const QString& alias) override;

    QStringList Commands() const;
    void Clear();
    // Called (on the sending thread, outside the lock) after each command is recorded.
    void SetObserver(std::function<void(const QString& command)> observer);

private:
    void Record(const QString& command);

    mutable std::mutex mutex_;
    QStringList commands_;
    std::function<void(const QString&)> observer_;
};

// Judges a file for an open command: kSoundOk, kSoundFileNotFound or kSoundCannotReadFile.
int CheckSoundFile(const QString& path);

// What a sound plays on: each channel is one player, so a sound on one channel does not stop
// the others.
enum class SoundChannel {
    kWord,      // word and listening sounds
    kSentence,  // example sentences
    kMark,      // the right and wrong marks after an answer
};

// The name a channel has at the back end ("MySong", "MyLijuSong", "WriteSong").
QString SoundAlias(SoundChannel channel);
// "open <path> alias <name>": how an open is written in traces and recordings.
QString SoundOpenText(SoundChannel channel, const QString& path);

// Passes typed requests to the back end and keeps which channels are open. Open fails with
// kSoundAliasInUse on an open channel and kSoundMissingParameter without a path; Play, Stop
// and Close reach the back end always and answer kSoundUnknownAlias for a channel that is not
// open. Thread-safe.
class SoundDevice {
public:
    explicit SoundDevice(std::unique_ptr<SoundBackend> backend);

    int Open(SoundChannel channel, const QString& path);
    int Play(SoundChannel channel);
    int Stop(SoundChannel channel);
    int Close(SoundChannel channel);
    bool IsOpen(SoundChannel channel) const;

    // Replaces the back end (the program's recording wrapper); every channel is closed.
    void SetBackend(std::unique_ptr<SoundBackend> backend);
    SoundBackend* backend() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<SoundBackend> backend_;
    std::set<SoundChannel> open_;
};

}  // namespace vobi
