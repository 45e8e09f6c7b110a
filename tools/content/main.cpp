#include "tools/content/content_source.h"
#include "tools/content/content_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#ifndef VOBI_CONTENT_DATA_DIR
#define VOBI_CONTENT_DATA_DIR ""
#endif
#ifndef VOBI_DEFAULT_SKIN
#define VOBI_DEFAULT_SKIN ""
#endif

// vobi-content --out DIR [--data DIR] [--skin FILE]
// Builds the sample installation folder DIR/app from the source files in --data.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vobi-content"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds the sample content folder DIR/app from the content source files."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Source data folder."),
                                  QStringLiteral("DIR"), QStringLiteral(VOBI_CONTENT_DATA_DIR));
    const QCommandLineOption skin(QStringLiteral("skin"), QStringLiteral("Skin package to copy."),
                                  QStringLiteral("FILE"), QStringLiteral(VOBI_DEFAULT_SKIN));
    parser.addOptions({out, data, skin});
    parser.process(app);
    if (!parser.isSet(out) || parser.value(out).isEmpty() ||
        !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "vobi-content: usage: vobi-content --out DIR [--data DIR] [--skin FILE]\n");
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
    std::fputs(qPrintable(notes), stderr);
    int units = 0;
    for (const vobi::BookSource& book : source.books) {
        for (const vobi::VolumeSource& volume : book.volumes) {
            units += int(volume.units.size());
        }
    }
    std::printf("vobi-content: wrote %s/app (%d books, %d units, %d words)\n",
                qPrintable(parser.value(out)), int(source.books.size()), units,
                int(source.dictionary.size()));
    return 0;
}
