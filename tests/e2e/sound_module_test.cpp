// The sound player is a module that the real program loads with the first sound it opens.
#include "media/media_paths.h"
#include "platform/registry.h"
#include "tests/e2e/program_driver.h"
#include "tests/media/media_bodies.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace vobi {
namespace {

class SoundModuleProgram : public ::testing::Test {
protected:
    void SetUp() override {
        RegistryStore registry(root_.file("data/config/registry.ini"));
        registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                             "%AppData%\\LantorVobi");
    }

    // Enters the study page and plays its word with the American-voice button from the
    // sound cache (the sample content has no sounds of its own).
    void PlayCurrentWord(test::ProgramDriver& vobi) {
        ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabXue"));
        const QString word = vobi.State().value("study").toObject().value("word").toString();
        ASSERT_FALSE(word.isEmpty());
        const QString name = AmericanSoundName(word);
        ASSERT_FALSE(name.isEmpty());
        root_.write("data/" + name, QByteArray::fromStdString(test::Mp3Frames(4)));
        const int before = Plays(vobi);
        ASSERT_TRUE(vobi.Click("VobiMainFrame", "SsoundAn"));
        ASSERT_TRUE(WaitPlays(vobi, before + 1));
    }

    static bool WaitPlays(test::ProgramDriver& vobi, int count) {
        QElapsedTimer timer;
        timer.start();
        while (Plays(vobi) < count && timer.elapsed() < 10000) {
            QThread::msleep(20);
        }
        return Plays(vobi) == count;
    }

    // How many "play MySong" the automation interface has seen.
    static int Plays(test::ProgramDriver& vobi) {
        const QJsonArray sounds = vobi.State().value("sounds").toArray();
        return static_cast<int>(
            std::count(sounds.begin(), sounds.end(), QJsonValue("play MySong")));
    }

    test::TempFolder root_;
};

TEST_F(SoundModuleProgram, StaysOutOfTheProgramUntilTheFirstWordIsPlayed) {
    test::ProgramDriver vobi(root_);
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.EnterAsVisitor());
    const qint64 pid = vobi.Process().processId();
    EXPECT_FALSE(test::LibraryMapped(pid, "libvobi_sound.so"));
    EXPECT_FALSE(test::LibraryMapped(pid, "libQt6Multimedia"));

    PlayCurrentWord(vobi);
    // The module is mapped before the libraries it needs: wait for both.
    EXPECT_TRUE(test::WaitLibraryMapped(pid, "libvobi_sound.so"));
    EXPECT_TRUE(test::WaitLibraryMapped(pid, "libQt6Multimedia"));
    EXPECT_EQ(vobi.State().value("page").toInt(), 2);
    EXPECT_EQ(vobi.Process().state(), QProcess::Running);
    vobi.Finish(2000);
    EXPECT_FALSE(vobi.Output().contains("sound module"));
}

TEST_F(SoundModuleProgram, WithoutTheModuleWordsPlaySilently) {
    const QString program = test::CopyProgramAlone(root_);
    ASSERT_FALSE(program.isEmpty());

    test::ProgramDriver vobi(root_, {}, {}, program);
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.EnterAsVisitor());
    PlayCurrentWord(vobi);
    // Again: the missing module is reported once.
    ASSERT_TRUE(vobi.Click("VobiMainFrame", "SsoundAn"));
    EXPECT_TRUE(WaitPlays(vobi, 2));
    EXPECT_EQ(vobi.Process().state(), QProcess::Running);
    EXPECT_FALSE(test::LibraryMapped(vobi.Process().processId(), "libQt6Multimedia"));
    vobi.Finish(2000);
    EXPECT_EQ(vobi.Output().count("sound module libvobi_sound.so missing"), 1);
}

}  // namespace
}  // namespace vobi
