// The sound module: the Qt Multimedia back end of the sound commands, one QMediaPlayer with
// its QAudioOutput per alias, all owned by the UI thread. The player calls run on the UI
// thread (queued when sent elsewhere). Built as a loadable module and linked with nothing of
// the program but Qt, so it shares the program's Qt and nothing else.
#include "media/sound_module.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <map>

namespace vobi {
namespace {

using TraceFunction = std::function<void(const QString&)>;

// Lives on the UI thread; work queued to it runs only while it exists.
class PlayerHost : public QObject {
public:
    explicit PlayerHost(TraceFunction trace) : trace_(std::move(trace)) {}

    QMediaPlayer* Player(const QString& key) {
        QPointer<QMediaPlayer>& slot = players_[key];
        if (!slot) {
            slot = new QMediaPlayer(this);
            auto* output = new QAudioOutput(slot.data());
            slot->setAudioOutput(output);
            QObject::connect(slot.data(), &QMediaPlayer::errorOccurred, slot.data(),
                             [this, key](QMediaPlayer::Error error, const QString& text) {
                                 Trace(QStringLiteral("sound %1: error %2, %3")
                                           .arg(key)
                                           .arg(static_cast<int>(error))
                                           .arg(text));
                             });
        }
        return slot.data();
    }

    QMediaPlayer* Find(const QString& key) const {
        auto it = players_.find(key);
        return it == players_.end() ? nullptr : it->second.data();
    }

    // Players play silently without an output device; say so once.
    void CheckOutput() {
        if (QMediaDevices::audioOutputs().isEmpty()) {
            Trace(QStringLiteral("no sound output device: sounds play silently"));
        }
    }

private:
    void Trace(const QString& line) const {
        if (trace_) {
            trace_(line);
        }
    }

    TraceFunction trace_;
    std::map<QString, QPointer<QMediaPlayer>> players_;
};

class QtSoundBackend : public SoundBackend {
public:
    explicit QtSoundBackend(TraceFunction trace) {
        context_ = new PlayerHost(std::move(trace));
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // Deleted with the application, so no player outlives it. Made by a worker (the
            // first sound may come from one), it joins the application on the UI thread.
            if (context_->thread() != app->thread()) {
                context_->moveToThread(app->thread());
                PlayerHost* host = context_.data();
                QMetaObject::invokeMethod(
                    host, [host, app] { host->setParent(app); }, Qt::QueuedConnection);
            } else {
                context_->setParent(app);
            }
        }
        Run([](PlayerHost* host) { host->CheckOutput(); });
    }

    ~QtSoundBackend() override {
        if (context_ && context_->thread() == QThread::currentThread()) {
            delete context_.data();
        } else if (context_) {
            context_->deleteLater();
        }
    }

    int Open(const QString& alias, const QString& path) override {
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

class SoundPlugin : public QObject, public SoundModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VOBI_SOUND_MODULE_IID)
    Q_INTERFACES(vobi::SoundModule)

public:
    std::unique_ptr<SoundBackend> CreateBackend(TraceFunction trace) override {
        return std::make_unique<QtSoundBackend>(std::move(trace));
    }
};

}  // namespace vobi

#include "qt_sound_backend.moc"
