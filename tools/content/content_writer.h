#pragma once

#include "tools/content/content_source.h"

#include <QString>

namespace vobi {

// Writes <outFolder>/app: language.ini, book/ (catalog.db, <id>.db, <id>L.db, word.db,
// liju.db, book.ini), skin/default.skin (copied from skinFile when it exists; otherwise a
// note goes to notes) and an empty appdata/. Everything is built in a temporary folder
// beside it and renamed into place at the end, replacing an older app folder, so an
// interrupted run never leaves a half-written content folder. Returns false with a message.
bool WriteContentFolder(const ContentSource& source, const QString& outFolder,
                        const QString& skinFile, QString* notes, QString* error);

}  // namespace vobi
