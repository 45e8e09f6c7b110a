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
        observer = observer_;
    }
    if (observer) {
        observer(command);
    }
}

SoundCommandDevice::SoundCommandDevice(std::unique_ptr<SoundBackend> backend)
    : backend_(std::move(backend)) {}

bool SoundCommandDevice::IsOpen(const QString& alias) const {
    std::lock_guard lock(mutex_);
    return open_.count(alias.toLower()) != 0;
}

int SoundCommandDevice::Send(const QString& command) {
    const qsizetype blank = command.indexOf(QLatin1Char(' '));
    const QString verb = (blank < 0 ? command : command.left(blank)).toLower();
    const QString rest = blank < 0 ? QString() : command.mid(blank + 1);

    if (verb == QLatin1String("open")) {
        static const QString kAlias = QStringLiteral(" alias ");
        const qsizetype at = rest.lastIndexOf(kAlias, -1, Qt::CaseInsensitive);
        if (at < 0) {
            return kSoundMissingParameter;
        }
        const QString path = rest.left(at);
        const QString alias = rest.mid(at + kAlias.size()).trimmed();
        if (path.isEmpty() || alias.isEmpty() || alias.contains(QLatin1Char(' '))) {
            return kSoundMissingParameter;
        }
        std::lock_guard lock(mutex_);
        if (open_.count(alias.toLower()) != 0) {
            return kSoundAliasInUse;
        }
        const int result = backend_->Open(alias, path);
        if (result == kSoundOk) {
            open_[alias.toLower()] = path;
        }
        return result;
    }

    const bool play = verb == QLatin1String("play");
    const bool stop = verb == QLatin1String("stop");
    const bool close = verb == QLatin1String("close");
    if (!play && !stop && !close) {
        return kSoundUnrecognizedCommand;
    }
    const QString alias = rest.trimmed();
    if (alias.isEmpty() || alias.contains(QLatin1Char(' '))) {
        return kSoundMissingParameter;
    }
    std::lock_guard lock(mutex_);
    const bool isOpen = open_.count(alias.toLower()) != 0;
    if (play) {
        backend_->Play(alias);
    } else if (stop) {
        backend_->Stop(alias);
    } else {
        backend_->Close(alias);
        open_.erase(alias.toLower());
    }
    return isOpen ? kSoundOk : kSoundUnknownAlias;
}

namespace {

std::mutex& DeviceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<SoundCommandDevice>& DeviceSlot() {
    static std::unique_ptr<SoundCommandDevice> device;
    return device;
}

}  // namespace

std::unique_ptr<SoundBackend> CreateSoundBackend(SoundBackendKind kind) {
    switch (kind) {
        case SoundBackendKind::kQtMultimedia:
            return CreateModuleSoundBackend();
        case SoundBackendKind::kRecording:
            return std::make_unique<RecordingSoundBackend>();
    }
    return nullptr;
}

SoundCommandDevice& SoundDevice() {
    std::lock_guard lock(DeviceMutex());
    auto& slot = DeviceSlot();
    if (!slot) {
        slot = std::make_unique<SoundCommandDevice>(
            CreateSoundBackend(SoundBackendKind::kQtMultimedia));
    }
    return *slot;
}

void SetSoundBackend(std::unique_ptr<SoundBackend> backend) {
    std::lock_guard lock(DeviceMutex());
    DeviceSlot() = std::make_unique<SoundCommandDevice>(std::move(backend));
}

int SendSoundCommand(const QString& command) {
    return SoundDevice().Send(command);
}

}  // namespace vobi
