/*
 * Puts off loading the player module until a file is accepted for playing, then passes the
 * commands on to it. ModuleSoundBackend judges files itself and asks LoadSoundModule for the
 * module on its first accepted Open; the process-wide state behind Loaded() keeps that load to one
 * attempt, however many back ends there are. Play, Stop and Close never start a load.
 */
#include "media/sound_module.h"

#include "media/sound_device.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QThread>

#include <mutex>

namespace vobi {
namespace {

constexpr auto kModuleFile = "libvobi_sound.so";

// tried with a null module means that the load failed; later calls then return null at once.
struct LoadedModule {
    std::mutex mutex;
    bool tried = false;
    SoundModule* module = nullptr;
};

LoadedModule& Loaded() {
    static LoadedModule loaded;
    return loaded;
}

class ModuleSoundBackend : public SoundBackend {
public:
    int Open(const QString& alias, const QString& path) override {
        // Judged before Player(true), so a missing or empty file does not cause a load.
        const int result = CheckSoundFile(path);
        if (result != kSoundOk) {
            return result;
        }
        if (SoundBackend* player = Player(true)) {
            return player->Open(alias, path);
        }
        // Without a module the open still counts as done, so SoundDevice marks the channel open
        // and its Play answers 0.
        return kSoundOk;
    }
    void Play(const QString& alias) override {
        if (SoundBackend* player = Player(false)) {
            player->Play(alias);
        }
    }
    void Stop(const QString& alias) override {
        if (SoundBackend* player = Player(false)) {
            player->Stop(alias);
        }
    }
    void Close(const QString& alias) override {
        if (SoundBackend* player = Player(false)) {
            player->Close(alias);
        }
    }

private:
    // The module's back end; made with the first accepted file (`load`), null until then and
    // when there is no module.
    SoundBackend* Player(bool load) {
        // The lock ends with this method, yet the caller may go on using the pointer: player_ is
        // set at most once and then stays until this back end is destroyed.
        std::lock_guard lock(mutex_);
        if (load && !tried_) {
            tried_ = true;
            if (SoundModule* module = LoadSoundModule()) {
                player_ = module->CreateBackend([](const QString& line) { DebugTrace(line); });
            }
        }
        return player_.get();
    }

    std::mutex mutex_;
    bool tried_ = false;
    std::unique_ptr<SoundBackend> player_;
};

}  // namespace

QString SoundModulePath() {
    return FindModuleFile(QLatin1String(kModuleFile));
}

SoundModule* LoadSoundModule() {
    LoadedModule& loaded = Loaded();
    std::lock_guard lock(loaded.mutex);
    if (loaded.tried) {
        return loaded.module;
    }
    loaded.tried = true;
    const QString path = SoundModulePath();
    if (path.isEmpty()) {
        DebugTrace(QStringLiteral("sound module %s missing: sounds are not played"), kModuleFile);
        return nullptr;
    }
    // The loader is kept and never unloads: back ends made by the module live until exit.
    static QPluginLoader* loader = nullptr;
    loader = new QPluginLoader(path);
    QObject* instance = loader->instance();
    // instance() gives null when the file cannot be loaded, and the cast passes null on; an object
    // without the SoundModule interface ends as null too.
    loaded.module = qobject_cast<SoundModule*>(instance);
    if (!loaded.module) {
        DebugTrace(QStringLiteral("sound module %s cannot be loaded: %s"), path,
                   loader->errorString());
    } else if (QCoreApplication* app = QCoreApplication::instance();
               app && instance->thread() != app->thread()) {
        // Loaded by a worker: the module object belongs with the application.
        instance->moveToThread(app->thread());
    }
    return loaded.module;
}

bool SoundModuleLoaded() {
    LoadedModule& loaded = Loaded();
    std::lock_guard lock(loaded.mutex);
    return loaded.module != nullptr;
}

std::unique_ptr<SoundBackend> CreateModuleSoundBackend() {
    return std::make_unique<ModuleSoundBackend>();
}

}  // namespace vobi
