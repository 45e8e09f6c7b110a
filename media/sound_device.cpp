/*
 * Turns typed sound requests into back end commands and numeric results. SoundDevice maps a
 * channel to its alias, forwards the call to the back end it owns and keeps in open_ which
 * channels were opened; Play, Stop and Close are answered from that set, as the back end returns
 * nothing for them. One mutex covers both the set and the back end call, so a call from another
 * thread cannot come between them. The recording back end keeps the commands as text instead of
 * playing them.
 */
#include "media/sound_device.h"

#include "media/sound_module.h"

#include <QFileInfo>

namespace vobi {

QString SoundErrorText(int error) {
    switch (error) {
        case kSoundOk:
            return QStringLiteral("The command completed.");
        case kSoundUnrecognizedCommand:
            return QStringLiteral("The command is not recognised.");
        case kSoundUnknownAlias:
            return QStringLiteral("No sound is open under that name.");
        case kSoundFileNotFound:
            return QStringLiteral("The sound file cannot be found.");
        case kSoundCannotReadFile:
            return QStringLiteral("The sound file is empty or cannot be read.");
        case kSoundAliasInUse:
            return QStringLiteral("A sound is already open under that name.");
        case kSoundMissingParameter:
            return QStringLiteral("The command lacks a file or a name.");
        default:
            return QStringLiteral("Unknown sound error %1.").arg(error);
    }
}

// A path that does not exist gives 275; a folder, an unreadable file or one of 0 bytes gives 286.
// Existence is tested first, because the later tests fail for a missing file too.
int CheckSoundFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return kSoundFileNotFound;
    }
    if (!info.isFile() || !info.isReadable() || info.size() == 0) {
        return kSoundCannotReadFile;
    }
    return kSoundOk;
}

int RecordingSoundBackend::Open(const QString& alias, const QString& path) {
    // Recorded before the file is judged, so a refused open appears in the command list as well.
    Record(QStringLiteral("open %1 alias %2").arg(path, alias));
    return CheckSoundFile(path);
}

void RecordingSoundBackend::Play(const QString& alias) {
    Record(QStringLiteral("play ") + alias);
}

void RecordingSoundBackend::Stop(const QString& alias) {
    Record(QStringLiteral("stop ") + alias);
}

void RecordingSoundBackend::Close(const QString& alias) {
    Record(QStringLiteral("close ") + alias);
}

QStringList RecordingSoundBackend::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void RecordingSoundBackend::Clear() {
    std::lock_guard lock(mutex_);
    commands_.clear();
}

void RecordingSoundBackend::SetObserver(std::function<void(const QString&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void RecordingSoundBackend::Record(const QString& command) {
    std::function<void(const QString&)> observer;
    {
        std::lock_guard lock(mutex_);
        commands_.append(command);
        // The observer is copied under the lock and called after it: it may then call Commands or
        // Clear, which take the same non-recursive mutex and would otherwise deadlock.
        observer = observer_;
    }
    if (observer) {
        observer(command);
    }
}

QString SoundAlias(SoundChannel channel) {
    switch (channel) {
        case SoundChannel::kWord:
            return QStringLiteral("MySong");
        case SoundChannel::kSentence:
            return QStringLiteral("MyLijuSong");
        case SoundChannel::kMark:
            return QStringLiteral("WriteSong");
    }
    return {};
}

QString SoundOpenText(SoundChannel channel, const QString& path) {
    return QStringLiteral("open %1 alias %2").arg(path, SoundAlias(channel));
}

SoundDevice::SoundDevice(std::unique_ptr<SoundBackend> backend) : backend_(std::move(backend)) {}

int SoundDevice::Open(SoundChannel channel, const QString& path) {
    if (path.isEmpty()) {
        return kSoundMissingParameter;
    }
    std::lock_guard lock(mutex_);
    if (open_.count(channel) != 0) {
        return kSoundAliasInUse;
    }
    const int result = backend_->Open(SoundAlias(channel), path);
    // Only a successful open marks the channel, so after a 275 or 286 the next Open reaches the
    // back end again instead of answering 289.
    if (result == kSoundOk) {
        open_.insert(channel);
    }
    return result;
}

int SoundDevice::Play(SoundChannel channel) {
    std::lock_guard lock(mutex_);
    backend_->Play(SoundAlias(channel));
    return open_.count(channel) != 0 ? kSoundOk : kSoundUnknownAlias;
}

int SoundDevice::Stop(SoundChannel channel) {
    std::lock_guard lock(mutex_);
    backend_->Stop(SoundAlias(channel));
    return open_.count(channel) != 0 ? kSoundOk : kSoundUnknownAlias;
}

int SoundDevice::Close(SoundChannel channel) {
    std::lock_guard lock(mutex_);
    backend_->Close(SoundAlias(channel));
    // erase returns the number of channels removed: 1 for an open one, 0 on a second Close, which
    // therefore answers 263.
    return open_.erase(channel) != 0 ? kSoundOk : kSoundUnknownAlias;
}

bool SoundDevice::IsOpen(SoundChannel channel) const {
    std::lock_guard lock(mutex_);
    return open_.count(channel) != 0;
}

void SoundDevice::SetBackend(std::unique_ptr<SoundBackend> backend) {
    std::lock_guard lock(mutex_);
    // The old back end is destroyed here, which ends the life of a pointer taken earlier from
    // backend(). Nothing was opened through the new one yet, so the set starts empty.
    backend_ = std::move(backend);
    open_.clear();
}

SoundBackend* SoundDevice::backend() const {
    std::lock_guard lock(mutex_);
    return backend_.get();
}

std::unique_ptr<SoundBackend> CreateSoundBackend(SoundBackendKind kind) {
    switch (kind) {
        case SoundBackendKind::kQtMultimedia:
            return CreateModuleSoundBackend();
        case SoundBackendKind::kRecording:
            return std::make_unique<RecordingSoundBackend>();
    }
    return nullptr;
}

}  // namespace vobi
