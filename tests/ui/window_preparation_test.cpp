#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Runs the probe (window_preparation_probe.cpp) and reads its "name value" lines.
QHash<QByteArray, int> RunProbe(const QStringList& arguments, int* exitCode) {
    QProcess probe;
    probe.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/window_preparation_probe"),
        arguments);
    const bool finished = probe.waitForFinished(60000);
    *exitCode = finished && probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    QHash<QByteArray, int> facts;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2) {
            facts.insert(parts[0], parts[1].toInt());
        }
    }
    return facts;
}

// Once the preparation is waited for, the process's font list is the one of the program's own
// configuration (one Noto CJK face) and the SVG plugin is loaded; a start that ends before the
// application object is made ends at once.
TEST(WindowPreparation, TheFirstWindowFindsTheFontsAndTheSvgPluginReady) {
    int exitCode = -1;
    const QHash<QByteArray, int> facts = RunProbe({}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(facts.value("andika", -1), 1);
    EXPECT_EQ(facts.value("noto-sc", -1), 1);
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP"))) {
        EXPECT_EQ(facts.value("noto-jp", -1), 0);  // left out of the program's configuration
    }
    EXPECT_EQ(facts.value("svg-loaded", -1), 1);

    EXPECT_TRUE(RunProbe({QStringLiteral("--end-early")}, &exitCode).isEmpty());
    EXPECT_EQ(exitCode, 0);
}

// Help with the first paint runs on the worker after its preparation: Finish returns while it
// still runs, End waits for it.
TEST(WindowPreparation, HelpWithTheFirstPaintRunsOnTheWorkerAndEndWaitsForIt) {
    int exitCode = -1;
    const QHash<QByteArray, int> facts = RunProbe({QStringLiteral("--with-help")}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(facts.value("helped-before-release", -1), 0);
    EXPECT_EQ(facts.value("helped", -1), 1);
    EXPECT_EQ(facts.value("on-worker", -1), 1);
    EXPECT_EQ(facts.value("svg-loaded", -1), 1);
}

}  // namespace
}  // namespace vobi
