#pragma once

// What the word-tool window tests share: temporary program folders with a small dictionary,
// example sentences, message texts and a user's hard-word book; sound players that only
// record.

#include "content/book_selection.h"
#include "content/dictionary.h"
#include "media/sound_device.h"
#include "media/sound_player.h"
#include "settings/settings.h"
#include "tests/support/temp_folder.h"
#include "wordtools/hard_word_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace vobi::test {

// word.db: apple, cat, don't (stored don`t), ice, cream with phonetics and meanings.
void WriteWordToolDictionary(const QString& file);

class WordWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TempAppFolders> folders_;
    AppSettings settings_;
    DictionaryStore dictionary_;
    BookSelection selection_;
    HardWordStore store_{dictionary_, selection_};
    SoundDevice device_{CreateSoundBackend(SoundBackendKind::kRecording)};
    SoundPlayer sounds_{device_};
    SentenceSoundPlayer sentenceSounds_{device_};
};

}  // namespace vobi::test
