// The real program through its automation interface: the game and exam tabs of a visitor,
// against a live vobi-server that serves the sample book's exams.
#include "platform/registry.h"
#include "tests/e2e/program_driver.h"
#include "tests/server/server_process.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace vobi {
namespace {

bool Poll(const std::function<bool()>& done, int ms = 30000) {
    for (int waited = 0; waited < ms; waited += 100) {
        if (done()) {
            return true;
        }
        QThread::msleep(100);
    }
    return done();
}

TEST(LessonProgram, AVisitorPlaysTheGameAndSeesTheExamList) {
    test::ServerProcess server({}, [](const QString& content) {
        const QString from = test::SampleContent() + "/app/book";
        QDir().mkpath(content + "/book");
        for (const QString& name : QDir(from).entryList({"*.db"}, QDir::Files)) {
            QFile::copy(from + "/" + name, content + "/book/" + name);
        }
    });
    ASSERT_TRUE(server.started());
    test::TempFolder root;
    RegistryStore registry(root.file("data/config/registry.ini"));
    registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                         "%AppData%\\LantorVobi");
    test::ProgramDriver vobi(root, {"--service-url", server.baseUrl()});
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.EnterAsVisitor());

    ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabGame"));
    QJsonObject game = vobi.State().value("game").toObject();
    EXPECT_TRUE(game.value("dataWritten").toBool());
    const QString dataFile = game.value("dataFile").toString();
    EXPECT_TRUE(QFileInfo::exists(dataFile));
    EXPECT_TRUE(game.value("movie").toString().endsWith("/Game/BallPump.swf"));
    EXPECT_TRUE(QFileInfo::exists(game.value("movie").toString()));  // seeded with the data
    EXPECT_TRUE(Poll(
        [&] { return vobi.State().value("game").toObject().value("movieLoaded").toInt() == 1; }));

    ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabExam"));
    EXPECT_TRUE(Poll([&] { return !QFileInfo::exists(dataFile); }));  // gone with the game tab
    const QString list = server.baseUrl() + "/testListPage.exam?username=&edition=";
    EXPECT_TRUE(Poll([&] { return vobi.State().value("web").toString().startsWith(list); }))
        << vobi.State().value("web").toString().toStdString();
    vobi.Finish(3000);
}

}  // namespace
}  // namespace vobi
