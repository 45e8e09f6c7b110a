// The real program against the companion service: a newer version published by the service
// is downloaded by the daily check, offered at the next start, installed and started.
#include "maintenance/update_package.h"
#include "tests/e2e/program_driver.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace vobi {
namespace {

void CopyInto(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

bool PollState(test::ProgramDriver& program, const std::function<bool(const QJsonObject&)>& done,
               int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (done(program.State())) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

TEST(UpdateEndToEnd, PublishedVersionIsDownloadedOfferedAtTheNextStartAndRuns) {
    test::TempFolder root;
    const QString program = test::CopyProgramAlone(root);
    ASSERT_FALSE(program.isEmpty());
    const QString prefix = root.file(QStringLiteral("alone"));

    // The new version: a program that notes its version and arguments, then ends.
    root.write(QStringLiteral("new/bin/vobi"),
               "#!/bin/sh\necho 9.0 \"$@\" > \"$(dirname \"$0\")/ran\"\n");
    ASSERT_TRUE(BuildPackage(root.file(QStringLiteral("new")),
                             {QStringLiteral("9.0"), QStringLiteral("bin/vobi")},
                             root.file(QStringLiteral("VobiSetupU.exe"))));
    test::ServerProcess server({}, [&](const QString& dir) {
        root.write(QStringLiteral("version.htm"), "version=9.0\n");
        CopyInto(root.file(QStringLiteral("version.htm")),
                 dir + QStringLiteral("/Vobi/Update/newversion.htm"));
        CopyInto(root.file(QStringLiteral("VobiSetupU.exe")),
                 dir + QStringLiteral("/Vobi/Update/VobiSetupU.exe"));
    });
    ASSERT_TRUE(server.started());
    const QStringList arguments = {QStringLiteral("--service-url"), server.baseUrl()};

    {
        // First start: the daily check downloads the new version.
        test::ProgramDriver first(root, arguments, {}, program);
        ASSERT_TRUE(first.Started());
        ASSERT_TRUE(first.EnterAsVisitor());
        // Pending once the file and the flag are written; offered once the run has reported.
        ASSERT_TRUE(PollState(
            first,
            [](const QJsonObject& state) {
                const QJsonObject update = state.value("update").toObject();
                return update.value("installerPending").toBool() &&
                       update.value("versionOffered").toString() == QLatin1String("9.0");
            },
            30000))
            << QJsonDocument(first.State()).toJson().toStdString();
        first.Finish();
    }
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/bin/ran")));

    // Next start: the question comes first; yes installs and starts the new version.
    test::ProgramDriver second(root, arguments, {}, program);
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.WaitWindow(QStringLiteral("VobiWnd")));
    EXPECT_TRUE(second.Control(QStringLiteral("VobiWnd"), QStringLiteral("btnYes"))
                    .value("visible")
                    .toBool());
    ASSERT_TRUE(second.Click(QStringLiteral("VobiWnd"), QStringLiteral("btnYes")));
    ASSERT_TRUE(second.Process().waitForFinished(20000));
    EXPECT_EQ(second.Process().exitCode(), 0);
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(prefix + QStringLiteral("/bin/ran")) && timer.elapsed() < 10000) {
        QThread::msleep(50);
    }
    EXPECT_TRUE(root.read(QStringLiteral("alone/bin/ran")).startsWith("9.0 --app-dir "));
    EXPECT_TRUE(root.read(QStringLiteral("alone/bin/ran")).contains("--service-url"));
}

}  // namespace
}  // namespace vobi
