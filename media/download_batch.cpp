#include "media/download_batch.h"

#include "content/user_folder.h"
#include "media/downloader.h"
#include "media/media_paths.h"
#include "platform/profile.h"
#include "platform/trace.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>

namespace vobi {
namespace {

// Reports the percentage of the current file.
class PercentCallback : public IDownLoadCallBack {
public:
    explicit PercentCallback(DownloadBatch* batch) : batch_(batch) {}
    int OnDownloadError(int) override { return 0; }
    int OnDownloadBegin(const QString&, int64_t) override { return 0; }
    int OnDownloadProgress(bool, int, int64_t written, int64_t total) override {
        if (total > 0) {
            const int percent = static_cast<int>(written * 100.0 / static_cast<double>(total));
            if (percent != last_) {
                last_ = percent;
                emit batch_->FileProgress(percent);
            }
        }
        return 0;
    }
    int OnDownloadEnd() override { return 0; }

private:
    DownloadBatch* batch_;
    int last_ = -1;
};

}  // namespace

DownloadBatch::DownloadBatch(QList<DownloadEntry> entries, QObject* parent)
    : QObject(parent), entries_(std::move(entries)) {}

DownloadBatch::~DownloadBatch() {
    running_ = false;
    cancel_ = true;
    JoinWorker();
}

void DownloadBatch::JoinWorker() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DownloadBatch::Start() {
    if (running_ && !workerDone_) {
        return;
    }
    // A stopped worker may still be finishing its file: it ends before the next starts.
    JoinWorker();
    running_ = true;
    workerDone_ = false;
    worker_ = std::thread([this] { Run(); });
}

bool DownloadBatch::Stop(int waitMs) {
    running_ = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!workerDone_ && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (workerDone_) {
        JoinWorker();
        return true;
    }
    return false;
}

void DownloadBatch::Run() {
    const int count = total();
    CleanCacheOnce();
    for (int i = processed_; i < count && running_; ++i) {
        const DownloadEntry& entry = entries_[i];
        const bool hasAddress = !entry.url.isEmpty() || !entry.path.isEmpty();
        if (hasAddress && !entry.localPath.isEmpty()) {
            QDir().mkpath(QFileInfo(entry.localPath).absolutePath());
        }
        if (hasAddress && !entry.localPath.isEmpty() && !UsableCachedFile(entry.localPath)) {
            emit EntryStarted(i, entry.displayName);
            PercentCallback callback(this);
            HttpFileDownloader downloader(&callback);
            downloader.SetCancelFlag(&cancel_);
            const bool ok = entry.url.isEmpty()
                                ? downloader.Download(entry.host, entry.path, entry.localPath) == 0
                                : downloader.DownloadUrl(entry.url, entry.localPath) == S_OK;
            if (ok) {
                ++downloaded_;
            } else if (entry.url.isEmpty()) {
                DebugTrace(QStringLiteral("网络文件位置=%s%s,本地文件位置=%s"), entry.host,
                           entry.path, entry.localPath);
            } else {
                DebugTrace(QStringLiteral("网络文件位置=%s,本地文件位置=%s"), entry.url,
                           entry.localPath);
            }
        }
        processed_ = i + 1;
        emit Progress(processed_, downloaded_, count);
    }
    const bool finished = processed_ == count && !cancel_;
    running_ = false;
    workerDone_ = true;
    if (finished) {
        emit Finished();
    }
}

QList<DownloadEntry> VoicePackWordEntries(const QStringList& words, const QString& host) {
    QList<DownloadEntry> entries;
    for (QString word : words) {
        word.replace(QLatin1Char(' '), QLatin1Char('_'));
        const std::pair<QString, QString> files[] = {
            {AmericanSoundName(word), AmericanSoundServerPath(word)},
            {SentenceSoundName(word, 1), SentenceSoundServerPath(word, 1)},
            {WordImageName(word), WordImageServerPath(word)},
        };
        for (const auto& [local, remote] : files) {
            if (!local.isEmpty() && !remote.isEmpty()) {
                entries.append({{}, host, remote, SoundRootPath(local), word});
            }
        }
    }
    return entries;
}

QList<DownloadEntry> VoicePackListeningEntries(int bookId, const QString& volume, int unit,
                                               const QStringList& items, const QString& host) {
    QList<DownloadEntry> entries;
    for (const QString& item : items) {
        const QString local = ListeningSoundName(bookId, volume, unit, item);
        const QString remote = ListeningSoundServerPath(bookId, volume, unit, item);
        if (!local.isEmpty() && !remote.isEmpty()) {
            entries.append({{}, host, remote, SoundRootPath(local), item});
        }
    }
    return entries;
}

bool RecordVoicePackDone(const QString& userName, const QString& bookId, const QString& volume) {
    const QString file = UserDownFilePath(userName);
    if (file.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    return WriteProfileString(file, QStringLiteral("Down"), bookId + u'-' + volume,
                              QStringLiteral("1"));
}

}  // namespace vobi
