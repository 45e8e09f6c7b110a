#pragma once

#include "media/sound_backend.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vobi {

// The text that goes with a result of SoundCommandDevice::Send.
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

// The command interpreter: "open <path> alias <name>", "play <name>", "stop <name>",
// "close <name>" (verbs in any case). The path of an open command is everything between
// "open " and the last " alias ", so paths with blanks work. Keeps which aliases are open;
// every well-formed command is passed to the back end. Thread-safe.
class SoundCommandDevice {
public:
    explicit SoundCommandDevice(std::unique_ptr<SoundBackend> backend);

    int Send(const QString& command);
    bool IsOpen(const QString& alias) const;
    SoundBackend* backend() const { return backend_.get(); }

private:
    std::unique_ptr<SoundBackend> backend_;
    mutable std::mutex mutex_;
    std::map<QString, QString> open_;  // alias -> path
};

// The process-wide device; created with the Qt Multimedia back end on first use.
SoundCommandDevice& SoundDevice();
// Replaces the process-wide device's back end (tests, benchmarks); every alias is closed.
void SetSoundBackend(std::unique_ptr<SoundBackend> backend);
// SoundDevice().Send(command).
int SendSoundCommand(const QString& command);

}  // namespace vobi
