// The real program through its automation interface: the game and exam tabs of a visitor,
// and the lesson tab of a logged-in child, against a live vobi-server that serves the sample
// book's exams and lessons.
#include "account/account_client.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/e2e/program_driver.h"
#include "tests/server/server_process.h"
#include "tests/support/wait.h"
#include "tools/media/swf_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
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
    const auto gameNotice = [&] {
        return vobi.Control("VobiMainFrame", "FlashGameControl").value("text").toString();
    };
    EXPECT_EQ(gameNotice(), QString());  // the movie shows, no notice in its place

    ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabExam"));
    EXPECT_TRUE(Poll([&] { return !QFileInfo::exists(dataFile); }));  // gone with the game tab
    const QString list = server.baseUrl() + "/testListPage.exam?username=&edition=";
    EXPECT_TRUE(Poll([&] { return vobi.State().value("web").toString().startsWith(list); }))
        << vobi.State().value("web").toString().toStdString();

    // Without its movie, the game tab says why instead of staying blank.
    ASSERT_TRUE(QFile::remove(game.value("movie").toString()));
    ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabGame"));
    EXPECT_EQ(gameNotice(),
              QStringLiteral("这一页现在打不开。\n没有找到游戏文件，请重新安装本软件。"));
    vobi.Finish(3000);
}

TEST(LessonProgram, ALoggedInChildDownloadsTheUnitsLessonsAndWatchesThem) {
    test::ServerProcess server({}, [](const QString& content) {
        for (const char* name : {"Lesson_1", "Part_2"}) {
            SwfSlideshowWriter movie(200, 150, 12, Qt::red);
            QImage slide(200, 150, QImage::Format_RGB32);
            slide.fill(Qt::red);
            movie.AddSlide(slide, 12);
            const QString file = content + "/read/12/v1/1/" + name + ".swf";
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(movie.Finish());
        }
    });
    ASSERT_TRUE(server.started());
    ASSERT_EQ(
        CAccountClient(server.baseUrl(), server.baseUrl()).Register("reader", "secret1", {}, false),
        1);
    test::TempFolder root;
    RegistryStore registry(root.file("data/config/registry.ini"));
    registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                         "%AppData%\\LantorVobi");
    // The lesson list and the catalogue of book 12 as the home-page package brings them.
    QDir().mkpath(root.file("data/read"));
    WriteProfileString(root.file("data/read/List.dll"), "book", "12", "1");
    const QString catalogue = root.file("data/read/12.dat");
    WriteProfileString(catalogue, "name", "三年级上册", "v1");
    WriteProfileString(catalogue, "三年级上册-1", "Num", "2");
    WriteProfileString(catalogue, "三年级上册-1", "1", "Lesson_1.dat");
    WriteProfileString(catalogue, "三年级上册-1", "2", "Part_2.dat");

    test::ProgramDriver vobi(root, {"--service-url", server.baseUrl()});
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.WaitWindow("VobiWnd"));
    for (const auto& [control, text] :
         {std::pair{"UserName", "reader"}, std::pair{"PassWord", "secret1"}}) {
        ASSERT_TRUE(
            vobi
                .Request(QJsonObject{
                    {"cmd", "text"}, {"window", "VobiWnd"}, {"control", control}, {"text", text}})
                .value("ok")
                .toBool());
    }
    ASSERT_TRUE(vobi.Click("VobiWnd", "BtnLogin"));
    ASSERT_TRUE(vobi.WaitWindow("VobiMainFrame", 20000)) << vobi.Output().toStdString();
    ASSERT_TRUE(vobi.Control("VobiMainFrame", "tabRead").value("visible").toBool());

    ASSERT_TRUE(vobi.Click("VobiMainFrame", "tabRead"));
    QJsonObject lesson = vobi.State().value("lesson").toObject();
    EXPECT_EQ(lesson.value("pages").toArray(), QJsonArray({"Lesson 1", "Part 2"}));
    EXPECT_EQ(lesson.value("playing").toInt(), -1);  // nothing on this computer yet
    EXPECT_TRUE(vobi.Control("VobiMainFrame", "DownTip").value("visible").toBool());

    // The download window fetches the unit and closes; the first page plays.
    ASSERT_TRUE(vobi.Click("VobiMainFrame", "DownDyFlash"));
    EXPECT_TRUE(Poll([&] {
        return vobi.State().value("lesson").toObject().value("playing").toInt() == 0;
    })) << QJsonDocument(vobi.State().value("lesson").toObject()).toJson().toStdString();
    lesson = vobi.State().value("lesson").toObject();
    EXPECT_TRUE(QFileInfo::exists(root.file("data/read/12/v1/1/Part_2.dat")));
    EXPECT_TRUE(lesson.value("copy").toString().endsWith("/Lesson_1.swf"));
    EXPECT_TRUE(QFileInfo::exists(lesson.value("copy").toString()));
    vobi.Finish(3000);
}

}  // namespace
}  // namespace vobi
