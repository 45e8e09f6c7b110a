#include "media/sound_player.h"

#include "media/downloader.h"
#include "media/main_window_messages.h"
#include "media/media_paths.h"
#include "media/sound_device.h"
#include "platform/trace.h"

#include <QDir>
#include <QFileInfo>
#include <QRunnable>

namespace vobi {
namespace {

const QString kWordAlias = QStringLiteral("MySong");
const QString kSentenceAlias = QStringLiteral("MyLijuSong");
const QString kMarkAlias = QStringLiteral("WriteSong");

QString OpenCommand(const QString& path, const QString& alias) {
    return QStringLiteral("open %1 alias %2").arg(path, alias);
}

void MakeParentFolder(const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
}

// Downloads remote from the resource server into local; true on success.
bool FetchFile(const QString& remote, const QString& local, const std::atomic<bool>& cancel) {
    CleanCacheOnce();
    HttpFileDownloader downloader;
    downloader.SetCancelFlag(&cancel);
    return downloader.Download(ResourceServer(), remote, local, CREATE_ALWAYS) == 0;
}

// "stop", "close", open, "play" on one alias; false (traced) when the open fails.
bool PlayOnAlias(SoundCommandDevice& device, const QString& alias, const QString& openCommand) {
    device.Send(QStringLiteral("stop ") + alias);
    device.Send(QStringLiteral("close ") + alias);
    const int error = device.Send(openCommand);
    if (error != kSoundOk) {
        DebugTrace(QStringLiteral("Error=%s,Id=%d,Path=%s"), SoundErrorText(error), error,
                   openCommand);
        return false;
    }
    device.Send(QStringLiteral("play ") + alias);
    return true;
}

}  // namespace

FetchWorkers::FetchWorkers() {
    pool_.setMaxThreadCount(8);
}

FetchWorkers::~FetchWorkers() {
    cancel_ = true;
    pool_.waitForDone();
}

void FetchWorkers::Start(std::function<void(const std::atomic<bool>&)> work) {
    pool_.start([this, work = std::move(work)] { work(cancel_); });
}

void FetchWorkers::WaitForIdle() {
    pool_.waitForDone();
}

SoundPlayer::SoundPlayer(SoundCommandDevice* device) : device_(device) {}

int SoundPlayer::Send(const QString& command) {
    return (device_ != nullptr ? *device_ : SoundDevice()).Send(command);
}

std::pair<int, QString> SoundPlayer::CurrentBook() const {
    if (currentBook_) {
        return currentBook_();
    }
    return {0, QString()};
}

bool SoundPlayer::PlayCommand(const QString& openCommand) {
    SoundCommandDevice& device = device_ != nullptr ? *device_ : SoundDevice();
    return PlayOnAlias(device, kWordAlias, openCommand);
}

bool SoundPlayer::PlaySentenceCommand(const QString& openCommand) {
    SoundCommandDevice& device = device_ != nullptr ? *device_ : SoundDevice();
    return PlayOnAlias(device, kSentenceAlias, openCommand);
}

void SoundPlayer::PlayMark(bool right) {
    const QString path = SoundRoot() + (right ? QStringLiteral("/sound/Write/right.mp3")
                                              : QStringLiteral("/sound/Write/wrong.mp3"));
    Send(QStringLiteral("stop ") + kMarkAlias);
    Send(QStringLiteral("close ") + kMarkAlias);
    Send(OpenCommand(path, kMarkAlias));
    Send(QStringLiteral("play ") + kMarkAlias);
}

QString SoundPlayer::BritishLocalPath(const QString& word) {
    const QString path = SoundRootPath(BritishSoundName(word));
    britishOpenCommand_ = path.isEmpty() ? QString() : OpenCommand(path, kWordAlias);
    return path;
}

QString SoundPlayer::AmericanLocalPath(const QString& word) {
    const QString path = SoundRootPath(AmericanSoundName(word));
    americanOpenCommand_ = path.isEmpty() ? QString() : OpenCommand(path, kWordAlias);
    return path;
}

QString SoundPlayer::ListeningLocalPath(const QString& text, int unit) {
    const auto [bookId, volume] = CurrentBook();
    const QString path = SoundRootPath(ListeningSoundName(bookId, volume, unit, text));
    listeningOpenCommand_ = path.isEmpty() ? QString() : OpenCommand(path, kWordAlias);
    return path;
}

QString SoundPlayer::ListeningServerPath(const QString& text, int unit) {
    const auto [bookId, volume] = CurrentBook();
    return ListeningSoundServerPath(bookId, volume, unit, text);
}

bool SoundPlayer::PlayOrFetch(const QString& local, const QString& openCommand,
                              const QString& remote, const char* foundTrace,
                              const char* missingTrace) {
    if (local.isEmpty() || remote.isEmpty()) {
        DebugTrace(QStringLiteral("refused sound name"));
        return false;
    }
    if (UsableCachedFile(local)) {
        if (foundTrace != nullptr) {
            DebugTrace(QString::fromUtf8(foundTrace));
        }
        PlayCommand(openCommand);
        return true;
    }
    if (missingTrace != nullptr) {
        DebugTrace(QString::fromUtf8(missingTrace));
    }
    remotePath_ = remote;
    localPath_ = local;
    pendingOpenCommand_ = openCommand;
    MakeParentFolder(local);
    StartFetch();
    return false;
}

void SoundPlayer::StartFetch() {
    workers_.Start([remote = remotePath_, local = localPath_](const std::atomic<bool>& cancel) {
        if (FetchFile(remote, local, cancel)) {
            PostToMainWindow(WM_SOUND_READY, {QStringLiteral("DayWordMainFrame"),
                                              QStringLiteral("HardWordMainFrame")});
        }
    });
}

bool SoundPlayer::PlayWordEn(const QString& word) {
    const QString local = BritishLocalPath(word);
    PlayOrFetch(local, britishOpenCommand_, BritishSoundServerPath(word), "播放En语音文件",
                "无法找到En语音文件");
    return true;
}

bool SoundPlayer::PlayWordAn(const QString& word) {
    QString name = word;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString local = AmericanLocalPath(name);
    PlayOrFetch(local, americanOpenCommand_, AmericanSoundServerPath(name), "播放An语音文件",
                "无法找到An语音文件");
    return true;
}

bool SoundPlayer::PlayWord(const QString& word) {
    QString name = word;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    currentWord_ = name;
    const QString local = AmericanLocalPath(name);
    return PlayOrFetch(local, americanOpenCommand_, AmericanSoundServerPath(name), nullptr,
                       nullptr);
}

bool SoundPlayer::PlayListening(const QString& text, int unit) {
    const QString local = ListeningLocalPath(text, unit);
    if (local.isEmpty()) {
        DebugTrace(QStringLiteral("refused listening name"));
        return false;
    }
    if (UsableCachedFile(local)) {
        PlayCommand(listeningOpenCommand_);
        return true;
    }
    const QString remote = ListeningServerPath(text, unit);
    if (remote.isEmpty()) {
        return false;
    }
    remotePath_ = remote;
    localPath_ = local;
    pendingOpenCommand_ = listeningOpenCommand_;
    MakeParentFolder(local);
    StartFetch();
    return false;
}

SentenceSoundPlayer::SentenceSoundPlayer(SoundCommandDevice* device) : device_(device) {}

int SentenceSoundPlayer::Send(const QString& command) {
    return (device_ != nullptr ? *device_ : SoundDevice()).Send(command);
}

bool SentenceSoundPlayer::PlaySentence(const QString& word, int n, bool closeWordSound) {
    const QString local = SoundRootPath(SentenceSoundName(word, n));
    const QString remote = SentenceSoundServerPath(word, n);
    if (local.isEmpty() || remote.isEmpty()) {
        DebugTrace(QStringLiteral("refused sentence name"));
        return false;
    }
    localPath_ = local;
    openCommand_ = OpenCommand(local, kSentenceAlias);
    if (closeWordSound) {
        Send(QStringLiteral("close ") + kWordAlias);
    }
    Send(QStringLiteral("close ") + kSentenceAlias);
    // Whether the file is there is judged by whether the device can open it; a cached
    // file that is no sound is removed first, so that it is fetched again.
    UsableCachedFile(local);
    SoundCommandDevice* device = device_;
    if (Send(openCommand_) == kSoundOk) {
        PlayOnAlias(device != nullptr ? *device : SoundDevice(), kSentenceAlias, openCommand_);
        return true;
    }
    remotePath_ = remote;
    MakeParentFolder(local);
    workers_.Start(
        [device, remote, local, command = openCommand_](const std::atomic<bool>& cancel) {
            if (FetchFile(remote, local, cancel)) {
                PlayOnAlias(device != nullptr ? *device : SoundDevice(), kSentenceAlias, command);
            }
        });
    return true;
}

bool WordImageFetcher::EnsureWordImage(const QString& word) {
    const QString local = SoundRootPath(WordImageName(word));
    const QString remote = WordImageServerPath(word);
    if (local.isEmpty() || remote.isEmpty()) {
        DebugTrace(QStringLiteral("refused picture name"));
        return true;
    }
    localPath_ = local;
    if (UsableCachedFile(local)) {
        return true;
    }
    remotePath_ = remote;
    MakeParentFolder(local);
    workers_.Start([remote, local](const std::atomic<bool>& cancel) {
        FetchFile(remote, local, cancel);
        PostToMainWindow(WM_IMAGE_READY);
    });
    return true;
}

SoundPlayer& Sounds() {
    static SoundPlayer player;
    return player;
}

SentenceSoundPlayer& SentenceSounds() {
    static SentenceSoundPlayer player;
    return player;
}

WordImageFetcher& WordImages() {
    static WordImageFetcher fetcher;
    return fetcher;
}

}  // namespace vobi
