/*
 * Plays cached sounds through a SoundDevice and fetches missing sounds and pictures from the
 * resource server. A request works out a local and a server path; a usable local file is taken at
 * once, otherwise a pool worker downloads it and queues the answer back to the object's own
 * thread. Workers get copies of the paths, so the members stay with that thread. The three QObject
 * classes each own a FetchWorkers, which has to finish before the object is gone.
 */
#include "media/sound_player.h"

#include "media/downloader.h"
#include "media/media_paths.h"
#include "media/sound_device.h"
#include "platform/hand_off.h"
#include "platform/trace.h"

#include <QDir>
#include <QFileInfo>
#include <QRunnable>

namespace vobi {
namespace {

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

// Stop, close, open and play on the request's channel; false (traced) when the open fails.
bool PlayOn(SoundDevice& device, const SoundRequest& request) {
    // The device refuses an open channel with 289, so the old sound is closed first. Both results
    // are ignored: on a channel that is not open yet they are 263, which is expected here.
    device.Stop(request.channel);
    device.Close(request.channel);
    const int error = device.Open(request.channel, request.path);
    if (error != kSoundOk) {
        DebugTrace(QStringLiteral("Error=%s,Id=%d,Path=%s"), SoundErrorText(error), error,
                   SoundOpenText(request.channel, request.path));
        return false;
    }
    device.Play(request.channel);
    return true;
}

}  // namespace

FetchWorkers::FetchWorkers() {
    pool_.setMaxThreadCount(8);
}

FetchWorkers::~FetchWorkers() {
    // Set before the wait, so that running transfers can stop early. The wait is needed because
    // the work reads cancel_ and uses its owner; the owners declare their workers last, so this
    // runs while their other members still exist.
    cancel_ = true;
    pool_.waitForDone();
}

void FetchWorkers::Start(std::function<void(const std::atomic<bool>&)> work) {
    StartHandedOff(pool_, [this, work = std::move(work)] { work(cancel_); });
}

void FetchWorkers::WaitForIdle() {
    pool_.waitForDone();
}

SoundPlayer::SoundPlayer(SoundDevice& device, QObject* parent) : QObject(parent), device_(device) {}

std::pair<int, QString> SoundPlayer::CurrentBook() const {
    if (currentBook_) {
        return currentBook_();
    }
    return {0, QString()};
}

bool SoundPlayer::Play(const SoundRequest& request) {
    return PlayOn(device_, request);
}

void SoundPlayer::PlayMark(bool right) {
    const QString path = SoundRoot() + (right ? QStringLiteral("/sound/Write/right.mp3")
                                              : QStringLiteral("/sound/Write/wrong.mp3"));
    device_.Stop(SoundChannel::kMark);
    device_.Close(SoundChannel::kMark);
    device_.Open(SoundChannel::kMark, path);
    device_.Play(SoundChannel::kMark);
}

QString SoundPlayer::BritishLocalPath(const QString& word) const {
    return SoundRootPath(BritishSoundName(word));
}

QString SoundPlayer::AmericanLocalPath(const QString& word) const {
    return SoundRootPath(AmericanSoundName(word));
}

QString SoundPlayer::ListeningLocalPath(const QString& text, int unit) const {
    const auto [bookId, volume] = CurrentBook();
    return SoundRootPath(ListeningSoundName(bookId, volume, unit, text));
}

QString SoundPlayer::ListeningServerPath(const QString& text, int unit) const {
    const auto [bookId, volume] = CurrentBook();
    return ListeningSoundServerPath(bookId, volume, unit, text);
}

bool SoundPlayer::PlayOrFetch(const QString& local, const QString& remote, const char* foundTrace,
                              const char* missingTrace) {
    if (local.isEmpty() || remote.isEmpty()) {
        DebugTrace(QStringLiteral("refused sound name"));
        return false;
    }
    if (UsableCachedFile(local)) {
        if (foundTrace != nullptr) {
            DebugTrace(QString::fromUtf8(foundTrace));
        }
        // The result is not passed on: true means that the file was in the cache, even when its
        // open fails.
        Play({SoundChannel::kWord, local});
        return true;
    }
    if (missingTrace != nullptr) {
        DebugTrace(QString::fromUtf8(missingTrace));
    }
    remotePath_ = remote;
    localPath_ = local;
    pending_ = {SoundChannel::kWord, local};
    MakeParentFolder(local);
    StartFetch();
    return false;
}

void SoundPlayer::StartFetch() {
    // Remote path and request are copied, since a later request overwrites the members. After A
    // and then B, the worker for A still reports A in soundFetched, while PlayPending plays B. A
    // failed download emits nothing.
    workers_.Start(
        [this, remote = remotePath_, request = pending_](const std::atomic<bool>& cancel) {
            if (FetchFile(remote, request.path, cancel)) {
                QMetaObject::invokeMethod(
                    this, [this, request] { emit soundFetched(request); }, Qt::QueuedConnection);
            }
        });
}

bool SoundPlayer::PlayWordEn(const QString& word) {
    // The word keeps its blanks here, unlike in PlayWordAn. The result is dropped, so true also
    // follows a refused name or a started fetch.
    PlayOrFetch(BritishLocalPath(word), BritishSoundServerPath(word), "播放En语音文件",
                "无法找到En语音文件");
    return true;
}

bool SoundPlayer::PlayWordAn(const QString& word) {
    QString name = word;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    PlayOrFetch(AmericanLocalPath(name), AmericanSoundServerPath(name), "播放An语音文件",
                "无法找到An语音文件");
    return true;
}

bool SoundPlayer::PlayWord(const QString& word) {
    QString name = word;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Holds the form with underscores ("ice_cream" for "ice cream"), and is set even when the name
    // is then refused.
    currentWord_ = name;
    return PlayOrFetch(AmericanLocalPath(name), AmericanSoundServerPath(name), nullptr, nullptr);
}

bool SoundPlayer::PlayListening(const QString& text, int unit) {
    const QString local = ListeningLocalPath(text, unit);
    if (local.isEmpty()) {
        DebugTrace(QStringLiteral("refused listening name"));
        return false;
    }
    if (UsableCachedFile(local)) {
        Play({SoundChannel::kWord, local});
        return true;
    }
    // The server path is needed only for a fetch, so a cached item plays without one; an empty
    // path leaves pending_ as it was.
    const QString remote = ListeningServerPath(text, unit);
    if (remote.isEmpty()) {
        return false;
    }
    remotePath_ = remote;
    localPath_ = local;
    pending_ = {SoundChannel::kWord, local};
    MakeParentFolder(local);
    StartFetch();
    return false;
}

SentenceSoundPlayer::SentenceSoundPlayer(SoundDevice& device, QObject* parent)
    : QObject(parent), device_(device) {}

bool SentenceSoundPlayer::PlaySentence(const QString& word, int n, bool closeWordSound) {
    const QString local = SoundRootPath(SentenceSoundName(word, n));
    const QString remote = SentenceSoundServerPath(word, n);
    if (local.isEmpty() || remote.isEmpty()) {
        DebugTrace(QStringLiteral("refused sentence name"));
        return false;
    }
    localPath_ = local;
    const SoundRequest request{SoundChannel::kSentence, local};
    if (closeWordSound) {
        device_.Close(SoundChannel::kWord);
    }
    // Closed first, because Open on a channel still open answers 289, which would be taken for a
    // missing file and start a fetch.
    device_.Close(SoundChannel::kSentence);
    // Whether the file is there is judged by whether the device can open it; a cached
    // file that is no sound is removed first, so that it is fetched again.
    UsableCachedFile(local);
    // This open only tests the file; PlayOn then closes the channel and opens it again before
    // playing.
    if (device_.Open(SoundChannel::kSentence, local) == kSoundOk) {
        PlayOn(device_, request);
        return true;
    }
    remotePath_ = remote;
    MakeParentFolder(local);
    // Unlike a word sound, a fetched sentence is played without asking the owner; of two fetches
    // running together, the one that arrives last takes the channel.
    workers_.Start([this, remote, request](const std::atomic<bool>& cancel) {
        if (FetchFile(remote, request.path, cancel)) {
            QMetaObject::invokeMethod(
                this,
                [this, request] {
                    PlayOn(device_, request);
                    emit sentenceFetched(request);
                },
                Qt::QueuedConnection);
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
    // A cached picture ends the call without imageFetched, as does a refused name; the signal
    // comes only after a fetch.
    if (UsableCachedFile(local)) {
        return true;
    }
    remotePath_ = remote;
    MakeParentFolder(local);
    workers_.Start([this, word, remote, local](const std::atomic<bool>& cancel) {
        // The result is dropped, so a receiver of imageFetched has to look whether the file is
        // there.
        FetchFile(remote, local, cancel);
        QMetaObject::invokeMethod(
            this, [this, word] { emit imageFetched(word); }, Qt::QueuedConnection);
    });
    return true;
}

}  // namespace vobi
