/*
 * Builds the sample installation from the command line. It loads and checks the source data,
 * writes DIR/app, adds the word game movie and finally generates the media from the databases it
 * has just written. Each stage needs the output of the one before, and writing the content
 * replaces the whole app folder, so whatever is added to it must come later. Exit code 2 means
 * wrong usage, 1 a failed stage and 0 success.
 */
#include "tools/content/content_source.h"
#include "tools/content/content_writer.h"
#include "tools/media/sample_media.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

#ifndef VOBI_CONTENT_DATA_DIR
#define VOBI_CONTENT_DATA_DIR ""
#endif
#ifndef VOBI_DEFAULT_SKIN
#define VOBI_DEFAULT_SKIN ""
#endif

// vobi-content --out DIR [--data DIR] [--skin FILE] [--no-media]
// Builds the sample installation folder DIR/app from the source files in --data, then the
// sample media: DIR/server (what the resource server serves) and DIR/app/appdata.
int main(int argc, char** argv) {
    // Pictures are drawn with QPainter; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Set before QGuiApplication exists, because its constructor chooses the platform plugin.
        // A value set by the user is left alone.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vobi-content"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds the sample content folder DIR/app from the content source files."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder."),
                                 QStringLiteral("DIR"));
    // The last argument is the default that parser.value() returns when the option is not given;
    // --out has none and is checked by hand below.
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Source data folder."),
                                  QStringLiteral("DIR"), QStringLiteral(VOBI_CONTENT_DATA_DIR));
    const QCommandLineOption skin(QStringLiteral("skin"), QStringLiteral("Skin package to copy."),
                                  QStringLiteral("FILE"), QStringLiteral(VOBI_DEFAULT_SKIN));
    const QCommandLineOption noMedia(QStringLiteral("no-media"),
                                     QStringLiteral("Leave out the sounds, pictures and movies."));
    parser.addOptions({out, data, skin, noMedia});
    parser.process(app);
    // process() has already dealt with --help and unknown options by ending the program. What
    // remains to be caught is an absent or empty --out and stray arguments.
    if (!parser.isSet(out) || parser.value(out).isEmpty() ||
        !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "vobi-content: usage: vobi-content --out DIR [--data DIR] [--skin FILE] "
                     "[--no-media]\n");
        return 2;
    }

    vobi::ContentSource source;
    QString error;
    if (!vobi::LoadContentSource(parser.value(data), &source, &error)) {
        std::fprintf(stderr, "vobi-content: bad source data in %s: %s\n",
                     qPrintable(parser.value(data)), qPrintable(error));
        return 1;
    }
    QString notes;
    if (!vobi::WriteContentFolder(source, parser.value(out), parser.value(skin), &notes, &error)) {
        std::fprintf(stderr, "vobi-content: %s\n", qPrintable(error));
        return 1;
    }
    // Notes do not affect the exit code, and they go to stderr to keep the summary on stdout
    // separate.
    std::fputs(qPrintable(notes), stderr);
    // The word game movie goes where the program seeds the user's Game/ folder from.
    const QString game = parser.value(out) + QStringLiteral("/app/appdata/Game/BallPump.swf");
    QDir().mkpath(QFileInfo(game).absolutePath());
    // QFile::copy does not overwrite an existing file.
    QFile::remove(game);
    // A failed copy is reported and the run goes on, since the rest of the content does not depend
    // on this movie.
    if (!QFile::copy(QStringLiteral(VOBI_GAME_MOVIE), game)) {
        std::fputs("vobi-content: the word game movie is not built; the game tab stays empty\n",
                   stderr);
    }
    int units = 0;
    for (const vobi::BookSource& book : source.books) {
        for (const vobi::VolumeSource& volume : book.volumes) {
            units += int(volume.units.size());
        }
    }
    std::printf("vobi-content: wrote %s/app (%d books, %d units, %d words)\n",
                qPrintable(parser.value(out)), int(source.books.size()), units,
                int(source.dictionary.size()));
    // Leaves before GenerateSampleMedia, so no server folder is made; the content and the game
    // movie are already in place.
    if (parser.isSet(noMedia)) {
        return 0;
    }
    vobi::SampleMediaReport report;
    const QString folder = parser.value(out);
    // Reads the finished databases in app/book and not the source object, so it works the same as
    // a separate vobi-media run.
    if (!vobi::GenerateSampleMedia(folder + QStringLiteral("/app/book"), folder, &error, &report)) {
        std::fprintf(stderr, "vobi-content: sample media: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("vobi-content: wrote %s/server (%d sounds, %d pictures, %d movies)\n",
                qPrintable(folder), report.sounds, report.pictures, report.movies);
    return 0;
}
