// The Qt Multimedia back end of the sound commands: one QMediaPlayer with its
// QAudioOutput per alias, all owned by the UI thread. Open judges the file on the
// sending thread; the player calls run on the UI thread (queued when sent elsewhere).
#include "media/sound_device.h"
#include "platform/trace.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <map>

namespace vobi {
namespace {

// Lives on the UI thread; work queued to it runs only while it exists.
class PlayerHost : public QObject {
public:
    QMediaPlayer* Player(const QString& key) {
        QPointer<QMediaPlayer>& slot = players_[key];
        if (!slot) {
            slot = new QMediaPlayer(this);
            auto* output = new QAudioOutput(slot.data());
            slot->setAudioOutput(output);
            QObject::connect(slot.data(), &QMediaPlayer::errorOccurred, slot.data(),
                             [key](QMediaPlayer::Error error, const QString& text) {
                                 DebugTrace(QStringLiteral("sound %s: error %d, %s"), key,
                                            static_cast<int>(error), text);
                             });
        }
        return slot.data();
    }

    QMediaPlayer* Find(const QString& key) const {
        auto it = players_.find(key);
        return it == players_.end() ? nullptr : it->second.data();
    }

private:
    std::map<QString, QPointer<QMediaPlayer>> players_;
};

class QtSoundBackend : public SoundBackend {
public:
    QtSoundBackend() {
        context_ = new PlayerHost;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            if (context_->thread() != app->thread()) {
                context_->moveToThread(app->thread());
            } else {
                // Deleted with the application, so no player outlives it.
                context_->setParent(app);
            }
        }
    }

    ~QtSoundBackend() override {
        if (context_ && context_->thread() == QThread::currentThread()) {
            delete context_.data();
        } else if (context_) {
            context_->deleteLater();
        }
    }

    int Open(const QString& alias, const QString& path) override {
        const int result = CheckSoundFile(path);
        if (result != kSoundOk) {
            return result;
        }
        Run([key = alias.toLower(), path](PlayerHost* host) {
            host->Player(key)->setSource(QUrl::fromLocalFile(path));
        });
        return kSoundOk;
    }

    void Play(const QString& alias) override {
        Run([key = alias.toLower()](PlayerHost* host) {
            if (QMediaPlayer* player = host->Find(key)) {
                player->play();
            }
        });
    }

    void Stop(const QString& alias) override {
        Run([key = alias.toLower()](PlayerHost* host) {
            if (QMediaPlayer* player = host->Find(key)) {
                player->stop();
            }
        });
    }

    void Close(const QString& alias) override {
        Run([key = alias.toLower()](PlayerHost* host) {
            if (QMediaPlayer* player = host->Find(key)) {
                player->stop();
                player->setSource(QUrl());
            }
        });
    }

private:
    template <typename F>
    void Run(F&& work) {
        if (!context_) {
            return;
        }
        // Direct on the UI thread, queued from any other; the lambda runs only while the
        // context object lives.
        PlayerHost* host = context_.data();
        QMetaObject::invokeMethod(
            host, [host, work = std::forward<F>(work)] { work(host); }, Qt::AutoConnection);
    }

    QPointer<PlayerHost> context_;
};

}  // namespace

std::unique_ptr<SoundBackend> CreateSoundBackend(SoundBackendKind kind) {
    switch (kind) {
        case SoundBackendKind::kQtMultimedia:
            return std::make_unique<QtSoundBackend>();
        case SoundBackendKind::kRecording:
            return std::make_unique<RecordingSoundBackend>();
    }
    return nullptr;
}

}  // namespace vobi
