#pragma once

#include "content/dictionary.h"
#include "media/sound_device.h"
#include "media/sound_player.h"
#include "settings/settings.h"
#include "wordtools/hard_word_store.h"

namespace vobi {

// What the program's windows share: made once in main and handed down by reference to the
// windows and pages that need it, so nothing of it lives in a process-wide variable. Tests
// make their own.
struct AppContext {
    AppSettings settings;
    DictionaryStore dictionary;           // word.db and liju.db of the book folder
    HardWordStore hardWords{dictionary};  // the user's hard-word book, opened after the login
    // The players load the sound module with the first file they open.
    SoundDevice soundDevice{CreateSoundBackend(SoundBackendKind::kQtMultimedia)};
    SoundPlayer sounds{soundDevice};
    SentenceSoundPlayer sentenceSounds{soundDevice};
    WordImageFetcher wordImages;
};

}  // namespace vobi
