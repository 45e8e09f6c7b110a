#pragma once

#include <QString>

namespace vobi {

struct SampleMediaReport {
    int sounds = 0;    // MP3 files written (words, sentences, listening items, marks)
    int pictures = 0;  // PNG files written
    int movies = 0;    // SWF files written
};

// Generates the sample media for the content in bookDir (catalog.db, <id>.db, <id>L.db,
// word.db, liju.db) below outDir:
// - outDir/server/: what the resource server serves: Vobi/Sound, Vobi/LijuSound,
//   Vobi/Listen, Vobi/image and the lesson movies read/<book>/<folder>/<unit>/<page>.swf
//   (file names as the server decodes the request paths);
// - outDir/app/appdata/: the answer marks (sound/Write), the lesson catalogues
//   (read/<book>.dat), the content lists (read/List.dll, Listen/List.dll), empty.swf and
//   image/load.png, image/default.png; empty.swf and the two pictures also go to
//   outDir/app/ for installations whose data folder is the application folder;
// - bookDir/cover_<id>_<n>.png: the book chooser's cover of each volume.
// Word pictures show the word's emoji (or a simple drawing) without its text.
// Sounds are spoken by espeak-ng (en-us, en-gb) and encoded by lame; files that exist are
// kept. Needs a QGuiApplication (the pictures are drawn with QPainter). False with a
// message when a tool is missing or a file cannot be written.
bool GenerateSampleMedia(const QString& bookDir, const QString& outDir, QString* error,
                         SampleMediaReport* report = nullptr);

}  // namespace vobi
