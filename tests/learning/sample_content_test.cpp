// The study logic on the sample content that the content generator builds.
#include "content/book_selection.h"
#include "content/content_db.h"
#include "content/dictionary.h"
#include "learning/study_card.h"
#include "learning/study_content.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "tests/support/temp_folder.h"
#include "wordtools/example_sentences.h"
#include "wordtools/hard_word_store.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Runs the content generator as a separate process into a temporary folder, points the program's
// folders at the result, and then goes through the units of the default volume word by word. A
// word passes when it has a meaning, an American phonetic, at least one example sentence and a
// choice of four different words. The generator's path comes from the build or from the
// environment, and the test is skipped when it is empty. InitAppFolders has to run before the
// settings, selection and dictionary, whose paths depend on it.
TEST(SampleContent, EveryUnitOfTheDefaultVolumeCanBeStudied) {
#ifdef VOBI_CONTENT_GENERATOR
    const QString program = QStringLiteral(VOBI_CONTENT_GENERATOR);
#else
    const QString program = qEnvironmentVariable("VOBI_CONTENT_GENERATOR");
#endif
    if (program.isEmpty()) {
        GTEST_SKIP() << "the content generator is not part of this build";
    }
    test::TempFolder root;
    QProcess generator;
    generator.start(program, {QStringLiteral("--out"), root.path()});
    // False both when the minute runs out and when the program could not be started.
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    InitAppFolders({root.file(QStringLiteral("app")), root.file(QStringLiteral("data"))});

    AppSettings settings;
    settings.configPath = DataPath(QStringLiteral("config.ini"));
    settings.loggedIn = true;
    settings.userName = QStringLiteral("tom");
    BookSelection selection;
    selection.LoadBookSelection(true, QStringLiteral("tom"));
    DictionaryStore dictionary;
    LoadDictionaryPaths(dictionary, BookFolder());
    HardWordStore store(dictionary, selection);
    store.Open(settings);
    EXPECT_EQ(store.CountWords(store.userFile), 0);

    const int units = UnitCountOfVolume(selection);
    // Without a unit the loop below would not run, and the test would pass having checked nothing.
    ASSERT_GT(units, 0);
    std::mt19937 random(1);
    for (int unit = 1; unit <= units; ++unit) {
        SCOPED_TRACE(unit);
        selection.unitNumber = unit;
        selection.WriteUnitNumber();
        const UnitWords words = LoadUnitWords(selection);
        // Four is the least number of words from which a unit alone can fill a choice without
        // repeats.
        ASSERT_GE(words.words.size(), 4);
        EXPECT_FALSE(words.retried);
        EXPECT_FALSE(UnitTitle(selection, false).isEmpty());
        // Numbers count from 1, as LoadChoicePool is given them, so word number 1 is at index 0.
        for (int number = 1; number <= words.words.size(); ++number) {
            const QString word = words.words[number - 1];
            SCOPED_TRACE(word.toStdString());
            const CurrentWord record = LoadWordRecord(dictionary, word, selection.bookId);
            EXPECT_FALSE(record.meaning.isEmpty());
            EXPECT_FALSE(record.americanPhonetic.isEmpty());
            EXPECT_GE(CountExampleSentences(word, dictionary.sentencesPath), 1);
            const ChoiceSet choice = BuildChoice(
                word, LoadChoicePool(selection, number), 2,
                [&dictionary](const QString& w) { return OptionMeaning(dictionary, w); }, random);
            // The set drops duplicates: a word offered twice would leave a size of 3.
            EXPECT_EQ(QSet<QString>(choice.words.begin(), choice.words.end()).size(), 4);
            for (int slot = 0; slot < 4; ++slot) {
                EXPECT_TRUE(choice.enabled[slot]);
                EXPECT_FALSE(choice.texts[slot].isEmpty());
            }
        }
    }
}

}  // namespace
}  // namespace vobi
