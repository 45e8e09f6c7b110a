// vobi-media --out DIR: writes the sample media for the content folder DIR (made by
// vobi-content): DIR/server/... and DIR/app/appdata/...
#include "tools/media/sample_media.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

// DIR must already contain app/book/word.db, or GenerateSampleMedia refuses to start. Exit code 2
// means wrong usage and 1 a failed generation.
int main(int argc, char** argv) {
    // Has to happen before QGuiApplication is constructed, as that is when the platform plugin is
    // chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Content folder."),
                                 QStringLiteral("DIR"));
    parser.addOption(out);
    parser.process(app);
    if (parser.value(out).isEmpty()) {
        std::fprintf(stderr, "vobi-media: usage: vobi-media --out DIR\n");
        return 2;
    }
    const QString dir = parser.value(out);
    QElapsedTimer timer;
    timer.start();
    QString error;
    vobi::SampleMediaReport report;
    if (!vobi::GenerateSampleMedia(dir + QStringLiteral("/app/book"), dir, &error, &report)) {
        std::fprintf(stderr, "vobi-media: %s\n", qPrintable(error));
        return 1;
    }
    // Sound files that already exist are kept and not counted, so a repeated run reports fewer
    // sounds while pictures and movies are made again.
    std::printf("vobi-media: %d sounds, %d pictures, %d movies in %.1f s\n", report.sounds,
                report.pictures, report.movies, timer.elapsed() / 1000.0);
    return 0;
}
