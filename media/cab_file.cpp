#include "media/cab_file.h"

#include "platform/codepage.h"
#include "platform/trace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <mspack.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace vobi {
namespace {

struct DecompressorDeleter {
    void operator()(mscab_decompressor* d) const { mspack_destroy_cab_decompressor(d); }
};

struct Entry {
    mscabd_file* file;
    QString relative;
};

}  // namespace

QString CCabFile::SafeEntryPath(const QString& entryName) {
    if (entryName.isEmpty() || entryName.size() > 259 || entryName.contains(QChar(0))) {
        return {};
    }
    QString name = entryName;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (name.startsWith(QLatin1Char('\\'))) {
        return {};  // absolute
    }
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) {
        return {};  // drive letter
    }
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('\\'))) {
        if (part.isEmpty() || part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            return {};
        }
        parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

int CCabFile::RemoveStaleExtractFiles(const QString& folder, int minAgeSeconds) {
    static const QRegularExpression kTempName(QStringLiteral("^\\.cab-[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    int removed = 0;
    for (const QString& name :
         dir.entryList({QStringLiteral(".cab-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (kTempName.match(name).hasMatch() && QFileInfo(path).lastModified() <= before &&
            QFile::remove(path)) {
            ++removed;
        }
    }
    return removed;
}

int CCabFile::ExtractCabinet(const QString& cabinet, const QString& targetFolder) {
    if (cabinet.isEmpty() || targetFolder.isEmpty()) {
        return 0;
    }
    std::unique_ptr<mscab_decompressor, DecompressorDeleter> decompressor(
        mspack_create_cab_decompressor(nullptr));
    if (!decompressor) {
        return 0;
    }
    mscab_decompressor* d = decompressor.get();
    // Never salvage: a damaged cabinet fails instead of yielding files with wrong content.
    d->set_param(d, MSCABD_PARAM_SALVAGE, 0);
    const QByteArray cabPath = QFile::encodeName(cabinet);
    mscabd_cabinet* cab = d->open(d, cabPath.constData());
    if (cab == nullptr) {
        DebugTrace(QStringLiteral("cabinet %s: open error %d"), cabinet, d->last_error(d));
        return 0;
    }
    struct CabCloser {
        mscab_decompressor* d;
        mscabd_cabinet* cab;
        ~CabCloser() { d->close(d, cab); }
    } closer{d, cab};

    if ((cab->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB)) != 0 || cab->next != nullptr) {
        DebugTrace(QStringLiteral("cabinet %s: part of a set"), cabinet);
        return 0;
    }

    // Every name is checked before anything is written.
    std::vector<Entry> entries;
    for (mscabd_file* file = cab->files; file != nullptr; file = file->next) {
        const QByteArray raw(file->filename);
        const QString name =
            (file->attribs & MSCAB_ATTRIB_UTF_NAME) != 0 ? QString::fromUtf8(raw) : FromAnsi(raw);
        const QString relative = SafeEntryPath(name);
        if (relative.isEmpty()) {
            DebugTrace(QStringLiteral("cabinet %s: refused entry %s"), cabinet, name);
            return 0;
        }
        entries.push_back({file, relative});
    }

    QString folder = targetFolder;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder.append(QLatin1Char('/'));
    }
    QSet<QString> swept;
    for (const Entry& entry : entries) {
        const QString target = folder + entry.relative;
        const QString targetFolder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(targetFolder)) {
            return 0;
        }
        // What an extraction that was killed left here; a minute is far more than a live
        // one takes between writing a temporary file and renaming it.
        if (!swept.contains(targetFolder)) {
            swept.insert(targetFolder);
            RemoveStaleExtractFiles(targetFolder, 60);
        }
        // A short name of its own in the same folder: the entry's name may already be as
        // long as a file name can be, and the rename must stay on one file system.
        QByteArray temp = QFile::encodeName(targetFolder) + "/.cab-XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            return 0;
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        const int error = d->extract(d, entry.file, temp.constData());
        if (error != MSPACK_ERR_OK ||
            ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
            ::unlink(temp.constData());
            DebugTrace(QStringLiteral("cabinet %s: %s failed, error %d"), cabinet, entry.relative,
                       error);
            return 0;
        }
    }
    return 1;
}

}  // namespace vobi
