#pragma once

#include "account/account_client.h"
#include "content/book_selection.h"
#include "content/dictionary.h"
#include "media/sound_device.h"
#include "media/sound_player.h"
#include "platform/registry.h"
#include "settings/settings.h"
#include "shell/pop_wnd.h"
#include "wordtools/hard_word_store.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <random>

namespace vobi {

// What the program's windows share: made once in main and handed down by reference to the
// windows and pages that need it, so nothing of it lives in a process-wide variable. Tests
// make their own.
struct AppContext {
    AppSettings settings;
    // The current time where study dates are taken; tests may put a fixed one.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Draws the study card's options (positions and distractors); seeded from the clock.
    std::mt19937 random{
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())};
    RegistryStore registry;      // registry.ini of the configuration folder
    BookSelection selection;     // the chosen book and unit, loaded after the login
    DictionaryStore dictionary;  // word.db and liju.db of the book folder
    // The user's hard-word book, opened after the login.
    HardWordStore hardWords{dictionary, selection, [this] { return clock(); }};
    CPushManager pushes{registry};  // the desktop notices
    // The players load the sound module with the first file they open.
    SoundDevice soundDevice{CreateSoundBackend(SoundBackendKind::kQtMultimedia)};
    SoundPlayer sounds{soundDevice};
    SentenceSoundPlayer sentenceSounds{soundDevice};
    WordImageFetcher wordImages;
    // Makes the account service's client (callable from workers: it only reads the addresses
    // fixed at start-up). Tests point it at their own service.
    std::function<CAccountClient()> accountClient = [] { return CAccountClient(); };
};

}  // namespace vobi
