// Cabinet extraction: a cabinet from bytes is extracted into a fresh folder; whatever it
// holds, nothing may appear outside that folder.

#include "media/cab_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>
#include <QDirIterator>

namespace {

QStringList Everything(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(it.next());
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    QDir root(fuzz::ScratchFolder() + QStringLiteral("/cab"));
    root.removeRecursively();
    root.mkpath(QStringLiteral("out"));
    const QString cabinet = root.filePath(QStringLiteral("in.cab"));
    if (!fuzz::WriteInput(cabinet, data, size)) {
        return 0;
    }
    const QString out = root.filePath(QStringLiteral("out"));
    CCabFile::ExtractCabinet(cabinet, out);
    for (const QString& path : Everything(root.path())) {
        VOBI_FUZZ_CHECK(path == cabinet || path == out || path.startsWith(out + u'/'), path);
    }
    return 0;
}
