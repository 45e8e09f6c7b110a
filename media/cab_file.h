#pragma once

#include <QString>

namespace vobi {

// Extraction of cabinet (.cab) bundles.
class CCabFile {
public:
    virtual ~CCabFile() = default;

    // Extracts every file of `cabinet` below `targetFolder` ("/" is added when missing).
    // Entry names use "\" (a "/" counts the same) between folders; folders are created and
    // existing files replaced. Each file is written to a short temporary name in its folder
    // (".cab-" and six characters) and renamed when complete. Non-zero on success; 0 when an
    // argument is empty, the cabinet is missing, damaged or part of a multi-part set, an
    // entry name would leave the target folder (".." parts, absolute paths, drive letters,
    // NUL, longer than 259 characters; nothing is extracted then), or a file fails (the
    // first failure ends the call; files extracted before it stay).
    static int ExtractCabinet(const QString& cabinet, const QString& targetFolder);

    // Removes the temporary files (".cab-XXXXXX") that an extraction into `folder` left
    // behind when its process died, when they have not been written for minAgeSeconds;
    // returns how many were removed. ExtractCabinet does this, with a minute's margin, in
    // every folder it writes to before it writes there.
    static int RemoveStaleExtractFiles(const QString& folder, int minAgeSeconds);

    // The relative path ("a/b/c") an entry name maps to, "" when it is refused.
    static QString SafeEntryPath(const QString& entryName);
};

}  // namespace vobi
