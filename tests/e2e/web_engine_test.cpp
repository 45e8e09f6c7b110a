// The web engine is a module that the real program loads with its first page or movie.
#include "platform/registry.h"
#include "tests/e2e/program_driver.h"

#include <gtest/gtest.h>

#include <tuple>

#include <unistd.h>

namespace vobi {
namespace {

// An empty movie: header, a zero frame rectangle, 24 frames a second, one frame, End.
const QByteArray kEmptySwf("FWS\x0A\x0F\x00\x00\x00\x00\x00\x18\x01\x00\x00\x00", 15);

class WebEngineModule : public ::testing::Test {
protected:
    void SetUp() override {
        RegistryStore registry(root_.file("data/config/registry.ini"));
        registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                             "%AppData%\\LantorVobi");
        // Leaving the game page loads the empty movie into the game's player.
        root_.write("data/empty.swf", kEmptySwf);
    }
    void LeaveTheGamePage(test::ProgramDriver& vobi) {
        ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabGame"));
        ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabHome"));
    }
    // The program goes on without the engine and says why in its log, and the pages that
    // would show a web page or a movie say why in its place instead of staying blank.
    void ExpectRunsWithoutTheEngine(test::ProgramDriver& vobi, const char* logLine,
                                    const QString& pageNotice, const QString& movieNotice) {
        ASSERT_TRUE(vobi.Started());
        ASSERT_TRUE(vobi.EnterAsVisitor());
        for (const auto& [tab, control, notice] :
             {std::tuple{"tabExam", "WebControl", pageNotice},
              std::tuple{"tabGame", "FlashGameControl", movieNotice}}) {
            ASSERT_TRUE(vobi.Click("VobiMainFrame", tab));
            const QString text = vobi.Control("VobiMainFrame", control).value("text").toString();
            EXPECT_TRUE(text.startsWith(QStringLiteral("这一页现在打不开。\n")) &&
                        text.contains(notice))
                << tab << ": " << text.toStdString();
        }
        LeaveTheGamePage(vobi);
        EXPECT_EQ(vobi.State().value("page").toInt(), 0);
        EXPECT_EQ(vobi.Process().state(), QProcess::Running);
        EXPECT_FALSE(test::LibraryMapped(vobi.Process().processId(), "libQt6WebEngineCore"));
        vobi.Finish(2000);
        EXPECT_TRUE(vobi.Output().contains(logLine));
    }
    test::TempFolder root_;
};

TEST_F(WebEngineModule, StaysOutOfTheProgramUntilTheFirstMovie) {
    test::ProgramDriver vobi(root_);
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.EnterAsVisitor());
    const qint64 pid = vobi.Process().processId();
    EXPECT_FALSE(test::LibraryMapped(pid, "libQt6WebEngineCore"));
    EXPECT_FALSE(test::LibraryMapped(pid, "libvobi_webview.so"));

    LeaveTheGamePage(vobi);
    // The module is mapped before the libraries it needs: wait for both.
    EXPECT_TRUE(test::WaitLibraryMapped(pid, "libvobi_webview.so"));
    EXPECT_TRUE(test::WaitLibraryMapped(pid, "libQt6WebEngineCore"));
    EXPECT_EQ(vobi.State().value("page").toInt(), 0);
    EXPECT_EQ(vobi.Process().state(), QProcess::Running);
}

TEST_F(WebEngineModule, WithoutTheModuleTheProgramRunsWithoutPlayers) {
    const QString program = test::CopyProgramAlone(root_);
    ASSERT_FALSE(program.isEmpty());

    test::ProgramDriver vobi(root_, {}, {}, program);
    // The copy has neither the web view module nor the movie player's files beside it.
    ExpectRunsWithoutTheEngine(vobi, "web view module libvobi_webview.so missing",
                               QStringLiteral("没有找到网页组件"),
                               QStringLiteral("没有找到动画播放器"));
}

// Started as root with its sandbox on, the web engine would end the whole program: the
// program leaves the module out instead and goes on.
TEST_F(WebEngineModule, AsRootWithTheSandboxOnThePlayersAreLeftOut) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only as root";
    }
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    test::ProgramDriver vobi(root_);
    if (!saved.isNull()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    }
    ExpectRunsWithoutTheEngine(vobi, "web view module left out", QStringLiteral("root"),
                               QStringLiteral("root"));
}

}  // namespace
}  // namespace vobi
