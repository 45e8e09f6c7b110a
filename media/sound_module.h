#pragma once

// The Qt Multimedia player lives in a module of its own (libvobi_sound.so) that is loaded with
// the first sound the program opens. Qt Multimedia and the sound system libraries it pulls in
// are costly to load; a start that plays nothing does not pay for them, and a program without
// the module still runs (its sounds play silently).
//
// This header is all the program knows of the module: nothing that includes it links Qt
// Multimedia.

#include "media/sound_backend.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace vobi {

class SoundModule {
public:
    virtual ~SoundModule() = default;
    // A back end with one player per alias, owned by the UI thread; commands from other
    // threads are queued to it. Its Open does not look at the file: the caller has judged
    // it. `trace` receives the module's progress lines (on the UI thread).
    virtual std::unique_ptr<SoundBackend> CreateBackend(
        std::function<void(const QString& line)> trace) = 0;
};

// The module file: next to the program, or in the program's module folder (the build's and
// the installed layout). Empty when it is not found.
QString SoundModulePath();
// Loads the module once per process (from any thread); null, with one trace line, when it is
// missing or cannot be loaded.
SoundModule* LoadSoundModule();
// The module was loaded by this process.
bool SoundModuleLoaded();

// The program's sound back end: judges the file of an open command itself and loads the
// module with the first file it accepts. Before that, play, stop and close have no player to
// reach and do nothing, as they would with the module; without the module every command is
// accepted and nothing is heard. Thread-safe.
std::unique_ptr<SoundBackend> CreateModuleSoundBackend();

}  // namespace vobi

#define VOBI_SOUND_MODULE_IID "vobi.SoundModule/1"
Q_DECLARE_INTERFACE(vobi::SoundModule, VOBI_SOUND_MODULE_IID)
