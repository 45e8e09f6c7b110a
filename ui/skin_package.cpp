/*
 * Finds skin files by name, turns them into pictures and keeps the results for the whole process.
 * Image and SvgImageAt look in images_ first; on a miss they read bytes through ReadFile, decode
 * or draw them and store the outcome. PrepareSvgPictures draws ahead of the paint and hands its
 * images over through preparedSvg_, where an entry without a value marks a picture being drawn.
 * mutex_ guards the shared state but is not held while pictures are decoded or drawn. QMutex is
 * not recursive, so code that holds it must not call a method that locks it.
 */
#include "ui/skin_package.h"

#include "platform/paths.h"
#include "platform/trace.h"
#include "platform/zip_io.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <minizip/unzip.h>

#include <atomic>

namespace vobi {
namespace {

// The open package: its file (or its bytes, read whole), the minizip handle on it and where
// each entry's directory record is, by exact name and by name in ASCII lower case (the first
// of equal names wins).
struct SkinArchive {
    QFile file;
    QBuffer bytes;
    unzFile zip = nullptr;
    QHash<QByteArray, unz64_file_pos> exact;
    QHash<QByteArray, unz64_file_pos> folded;

    // The destructor body runs before the members are destroyed, so the handle is closed while the
    // file or buffer it reads from still exists.
    ~SkinArchive() {
        if (zip) {
            unzClose(zip);
        }
    }
};

constexpr qint64 kMaxSkinEntry = 64 * 1024 * 1024;

// A package up to this size is read whole when it is opened: minizip reads its directory and
// entries in small pieces, each a seek and a read, which then cost no system call (the sample
// skin's directory alone took about a thousand).
constexpr qint64 kMaxSkinInMemory = 16 * 1024 * 1024;

// Opens the package and lists its entries; an error text when it is no readable zip archive.
std::unique_ptr<SkinArchive> OpenSkinArchive(const QString& path, QString* error) {
    auto archive = std::make_unique<SkinArchive>();
    archive->file.setFileName(path);
    if (!archive->file.open(QIODevice::ReadOnly)) {
        *error = archive->file.errorString();
        return nullptr;
    }
    // Points into *archive, which lives on the heap, so the address stays valid when the
    // unique_ptr is returned or released.
    QIODevice* device = &archive->file;
    if (const qint64 size = archive->file.size(); size <= kMaxSkinInMemory) {
        archive->bytes.setData(archive->file.readAll());
        // A short read must not pass for a complete archive, so the byte count is compared with
        // the size taken before reading.
        if (archive->bytes.size() != size) {
            *error = QStringLiteral("cannot read the file: %1").arg(archive->file.errorString());
            return nullptr;
        }
        archive->file.close();
        archive->bytes.open(QIODevice::ReadOnly);
        device = &archive->bytes;
    }
    zlib_filefunc64_def io = ZipFunctionsFor(device);
    archive->zip = unzOpen2_64(QFile::encodeName(path).constData(), &io);
    if (!archive->zip) {
        *error = QStringLiteral("not a zip archive");
        return nullptr;
    }
    // The key is cut from this buffer by size_filename, so a name that fills it needs no
    // terminating zero.
    QByteArray name(0xFFFF, Qt::Uninitialized);  // the longest name a zip entry can have
    int step = unzGoToFirstFile(archive->zip);
    while (step == UNZ_OK) {
        unz_file_info64 info{};
        unz64_file_pos pos{};
        if (unzGetCurrentFileInfo64(archive->zip, &info, name.data(),
                                    static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK ||
            unzGetFilePos64(archive->zip, &pos) != UNZ_OK) {
            // Leaves `step` at UNZ_OK, which the test after the loop takes for damage: only a walk
            // that reaches the end of the list is accepted.
            break;
        }
        const QByteArray key = name.left(static_cast<qsizetype>(info.size_filename));
        if (!archive->exact.contains(key)) {
            archive->exact.insert(key, pos);
        }
        const QByteArray folded = key.toLower();
        // With "A.png" before "a.png" both stay reachable by exact name, while "A.PNG" finds the
        // first.
        if (!archive->folded.contains(folded)) {
            archive->folded.insert(folded, pos);
        }
        step = unzGoToNextFile(archive->zip);
    }
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        *error = QStringLiteral("damaged central directory");
        return nullptr;
    }
    return archive;
}

}  // namespace

// A function-local static: built on the first call, even when several threads make it at once, and
// destroyed at process exit.
SkinPackage& SkinPackage::Instance() {
    static SkinPackage package;
    return package;
}

// The variable is read once, when the instance is built; a later SetOverrideFolder replaces its
// value.
SkinPackage::SkinPackage() {
    const QString env = qEnvironmentVariable("VOBI_SKIN_DIR");
    if (!env.isEmpty()) {
        overrideFolder_ = env;
    }
}

// zip_ is a void pointer, so the cast is what makes the SkinArchive destructor run and close the
// handle.
SkinPackage::~SkinPackage() {
    delete static_cast<SkinArchive*>(zip_);
}

// Drops the old package before trying the new one: after a failure IsOpen is false, yet
// PackagePath and the loose-file folder already belong to the new path. The lock is held
// throughout, so a reader sees either the old state or the finished new one.
bool SkinPackage::Open(const QString& packagePath) {
    QMutexLocker lock(&mutex_);
    delete static_cast<SkinArchive*>(zip_);
    zip_ = nullptr;
    images_.clear();
    svgSources_.clear();
    svgKinds_.clear();
    markup_.clear();
    ++generation_;
    packagePath_ = packagePath;
    packageFolder_ = QFileInfo(packagePath).absolutePath();
    QString error;
    std::unique_ptr<SkinArchive> archive = OpenSkinArchive(packagePath, &error);
    if (!archive) {
        DebugTrace(QStringLiteral("skin package %1 cannot be opened: %2").arg(packagePath, error));
        return false;
    }
    zip_ = archive.release();
    return true;
}

// An empty folder switches the override lookup off. Cached answers depend on the folder, so they
// go too; the open package stays.
void SkinPackage::SetOverrideFolder(const QString& folder) {
    QMutexLocker lock(&mutex_);
    overrideFolder_ = folder;
    images_.clear();
    svgSources_.clear();
    svgKinds_.clear();
    markup_.clear();
    ++generation_;
}

QString SkinPackage::PackagePath() const {
    QMutexLocker lock(&mutex_);
    return packagePath_;
}

bool SkinPackage::IsOpen() const {
    QMutexLocker lock(&mutex_);
    return zip_ != nullptr;
}

// Gives the relative form of a name, or an empty string when it is refused: "\img\a.png" becomes
// "img/a.png" and "a/../b.png" becomes empty. Only a whole ".." segment counts, so "a..b.png"
// passes.
QString SkinPackage::NormalName(const QString& name) const {
    QString n = name;
    n.replace(u'\\', u'/');
    while (n.startsWith(u'/')) {
        n.remove(0, 1);
    }
    if (n.isEmpty() || n.split(u'/').contains(QStringLiteral(".."))) {
        return QString();
    }
    return n;
}

// The caller must hold mutex_: the one minizip handle has a single current entry, which is moved
// here and then read. The exact name is tried before the lower-case one.
QByteArray SkinPackage::ReadFromZip(const QString& name, bool* found) {
    *found = false;
    if (!zip_) {
        return {};
    }
    SkinArchive* archive = static_cast<SkinArchive*>(zip_);
    const QByteArray utf8 = name.toUtf8();
    auto it = archive->exact.constFind(utf8);
    if (it == archive->exact.constEnd()) {
        it = archive->folded.constFind(utf8.toLower());
        if (it == archive->folded.constEnd()) {
            return {};
        }
    }
    QByteArray data;
    if (unzGoToFilePos64(archive->zip, &*it) != UNZ_OK ||
        !ReadCurrentZipEntry(archive->zip, kMaxSkinEntry, &data)) {
        DebugTrace(QStringLiteral("skin package: %1 is damaged").arg(name));
        return {};
    }
    *found = true;
    return data;
}

// A file that can be opened counts as found even when it is empty, so callers must test `found`
// and not the length of the result.
QByteArray SkinPackage::ReadFile(const QString& name, bool* found) {
    QMutexLocker lock(&mutex_);
    bool dummy = false;
    bool& ok = found ? *found : dummy;
    ok = false;
    const QString n = NormalName(name);
    if (n.isEmpty()) {
        return {};
    }
    if (!overrideFolder_.isEmpty()) {
        QFile f(QDir(overrideFolder_).filePath(n));
        if (f.open(QIODevice::ReadOnly)) {
            ok = true;
            return f.readAll();
        }
    }
    // A damaged entry also leaves `ok` false, so the loose file next to the package gets its
    // chance then too.
    QByteArray data = ReadFromZip(n, &ok);
    if (ok) {
        return data;
    }
    if (!packageFolder_.isEmpty()) {
        QFile f(QDir(packageFolder_).filePath(n));
        if (f.open(QIODevice::ReadOnly)) {
            ok = true;
            return f.readAll();
        }
    }
    return {};
}

// Reads the whole file just to learn whether it exists, which is why IsSvg remembers its answers.
bool SkinPackage::Contains(const QString& name) {
    bool found = false;
    ReadFile(name, &found);
    return found;
}

// Swaps the extension or adds one: "btn.png" and "btn" both give "btn.svg". A dot in first place
// is not taken as the start of an extension.
QString SkinPackage::SvgNameFor(const QString& name) {
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".svg");
}

// A picture file of the given name wins: with both "btn.png" and "btn.svg" present, "btn.png" is
// no SVG. The lock is released in between because Contains takes it through ReadFile; two threads
// may then both work out the answer.
bool SkinPackage::IsSvg(const QString& name) {
    {
        QMutexLocker lock(&mutex_);
        auto it = svgKinds_.constFind(name);
        if (it != svgKinds_.constEnd()) {
            return *it;
        }
    }
    // Looking a name up reads the file: painting asks for every picture on every paint.
    const bool svg = name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)
                         ? Contains(name)
                         : !Contains(name) && Contains(SvgNameFor(name));
    QMutexLocker lock(&mutex_);
    svgKinds_.insert(name, svg);
    return svg;
}

quint64 SkinPackage::Generation() const {
    QMutexLocker lock(&mutex_);
    return generation_;
}

namespace {

// Drawn by Qt's image reader: its SVG plugin, and the SVG library with it, is loaded with the
// first picture rather than at process start (LoadSvgRenderer). The document at `size` (its
// own when empty; set to it) and `dpr`; null when it cannot be drawn. An image, not a pixmap:
// safe on any thread.
QImage DrawSvg(const QByteArray& svg, QSize& size, qreal dpr) {
    // The buffer is declared before the reader so that it outlives it; the reader opens it by
    // itself.
    QBuffer buffer;
    buffer.setData(svg);
    QImageReader reader(&buffer, "svg");
    if (size.isEmpty()) {
        size = reader.size();  // the document's own
    }
    if (size.isEmpty()) {
        return {};
    }
    // `size` stays logical and only the raster grows: 20x10 at a ratio of 1.5 is drawn as 30x15
    // pixels.
    reader.setScaledSize(size * dpr);
    return reader.read();
}

// Atomic because paints and PrepareSvgPictures may count on different threads. Attempts that fail
// are counted as well.
std::atomic<qint64> svgPicturesDrawn{0};

// A skin picture drawn from `svg` at `size` (its own when empty; set to it) and `dpr`, with
// the ratio set; null when it cannot be drawn. Safe on any thread.
QImage DrawSvgPicture(const QByteArray& svg, QSize& size, qreal dpr) {
    ++svgPicturesDrawn;
    QImage image = DrawSvg(svg, size, dpr);
    image.setDevicePixelRatio(dpr);
    return image;
}

// The step from image to pixmap is kept apart from the drawing, since pixmaps belong to the GUI
// thread while images can be drawn on a worker. A null image gives a null SkinImage without a
// size.
SkinImage ToSkinImage(QImage image, QSize size) {
    if (image.isNull()) {
        return {};
    }
    SkinImage out;
    out.pixmap = QPixmap::fromImage(std::move(image));
    out.size = size;
    return out;
}

SkinImage RenderSvg(const QByteArray& svg, QSize size, qreal dpr) {
    QImage image = DrawSvgPicture(svg, size, dpr);
    return ToSkinImage(std::move(image), size);
}

// The "svg|" prefix sets these keys apart from ImageKey's in images_, for example
// "svg|btn.svg|24x24|1.5". Callers raise `dpr` to at least 1 first, or the same picture would get
// two keys.
QString SvgKey(const QString& name, QSize size, qreal dpr) {
    return QStringLiteral("svg|%1|%2x%3|%4")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(dpr);
}

}  // namespace

namespace {

// Raises the ratio to at least 1 itself, as Image does: "a.png" at 0.5 gives "a.png|1|0", and the
// last part is 1 for a full path.
QString ImageKey(const QString& name, qreal dpr, bool fullPath) {
    return QStringLiteral("%1|%2|%3").arg(name).arg(dpr < 1 ? 1 : dpr).arg(fullPath);
}

}  // namespace

// The key uses the path as it is spelled, and Image converts separators only after making its key,
// so both must be given the same string.
void SkinPackage::KeepFileImage(const QString& file, qreal dpr, const QImage& image) {
    if (image.isNull()) {
        return;
    }
    const QString key = ImageKey(file, dpr, true);
    QMutexLocker lock(&mutex_);
    if (images_.contains(key)) {
        return;
    }
    SkinImage out;
    out.pixmap = QPixmap::fromImage(image);
    out.size = image.size();
    images_.insert(key, out);
}

// Also true when Image has remembered a failed load, so it does not promise a picture that is not
// null.
bool SkinPackage::HasFileImage(const QString& file, qreal dpr) {
    const QString key = ImageKey(file, dpr, true);
    QMutexLocker lock(&mutex_);
    return images_.contains(key);
}

// Tries the "@2x" file, then the named file, then the SVG, and takes the first that decodes; a
// full path skips all of this. The lock is not held while loading because ReadFile takes it.
SkinImage SkinPackage::Image(const QString& name, qreal dpr, bool fullPath) {
    if (dpr < 1) {
        dpr = 1;
    }
    const QString key = ImageKey(name, dpr, fullPath);
    {
        QMutexLocker lock(&mutex_);
        auto it = images_.find(key);
        if (it != images_.end()) {
            return *it;
        }
    }
    SkinImage out;
    if (fullPath) {
        QImage img(ToLocalSeparators(name));
        if (!img.isNull()) {
            out.pixmap = QPixmap::fromImage(img);
            out.size = img.size();
        }
    } else {
        bool found = false;
        QByteArray data;
        const bool wantSvg = name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
        if (!wantSvg) {
            // A sharper "@2x" picture when drawing at twice the size.
            if (dpr > 1.5) {
                const qsizetype dot = name.lastIndexOf(u'.');
                if (dot > 0) {
                    data = ReadFile(name.left(dot) + QStringLiteral("@2x") + name.mid(dot), &found);
                    if (found) {
                        QImage img = QImage::fromData(data);
                        if (!img.isNull()) {
                            img.setDevicePixelRatio(2);
                            out.size = img.size() / 2;
                            out.pixmap = QPixmap::fromImage(img);
                        }
                    }
                }
            }
            if (out.isNull()) {
                data = ReadFile(name, &found);
                if (found) {
                    QImage img = QImage::fromData(data);
                    if (!img.isNull()) {
                        out.size = img.size();
                        out.pixmap = QPixmap::fromImage(img);
                    }
                }
            }
        }
        // Reached for ".svg" names, and for others whose file is missing or cannot be decoded.
        if (out.isNull()) {
            data = ReadFile(SvgNameFor(name), &found);
            if (found) {
                out = RenderSvg(data, QSize(), dpr);
            }
        }
    }
    if (out.isNull()) {
        DebugTrace(QStringLiteral("skin picture %1 not found").arg(name));
    }
    QMutexLocker lock(&mutex_);
    // A null result is stored too, so a missing picture is searched for and traced once per key,
    // not on each paint, until the caches are cleared.
    images_.insert(key, out);
    return out;
}

// Answers from images_, else takes a prepared picture, else claims the key and draws here. A
// prepared picture moves from preparedSvg_ to images_, becoming a pixmap on the way.
SkinImage SkinPackage::SvgImageAt(const QString& name, QSize size, qreal dpr) {
    if (dpr < 1) {
        dpr = 1;
    }
    const QString key = SvgKey(name, size, dpr);
    {
        QMutexLocker lock(&mutex_);
        auto it = images_.find(key);
        if (it != images_.end()) {
            return *it;
        }
        auto prepared = preparedSvg_.find(key);
        while (prepared != preparedSvg_.end() && !prepared->has_value()) {
            svgPrepared_.wait(&mutex_);  // being drawn on another thread
            // wait() gives up the mutex, so the hash may have changed meanwhile and the old
            // iterator cannot be used again.
            prepared = preparedSvg_.find(key);
        }
        if (prepared != preparedSvg_.end()) {
            // `size` is the drawn size here, since PrepareSvgPictures takes no empty sizes.
            const SkinImage out = ToSkinImage(std::move(**prepared), size);
            preparedSvg_.erase(prepared);
            images_.insert(key, out);
            return out;
        }
        preparedSvg_.insert(key, std::nullopt);  // claimed: PrepareSvgPictures leaves it
    }
    // Works on a copy because DrawSkinSvg replaces an empty size by the document's own, while the
    // key is made from the size asked for.
    QSize drawnSize = size;
    QImage image = DrawSkinSvg(name, drawnSize, dpr);
    const SkinImage out = ToSkinImage(std::move(image), drawnSize);
    QMutexLocker lock(&mutex_);
    // Image's pictures live in the same hash and go too; they are loaded again when next asked
    // for.
    if (images_.size() > 2000) {
        images_.clear();  // sizes come and go while a window is resized
    }
    images_.insert(key, out);
    preparedSvg_.remove(key);
    svgPrepared_.wakeAll();  // another thread may wait for this claim
    return out;
}

// Must be called without the lock, which IsSvg and ReadFile each take. Null as well when a picture
// file of that name exists, because IsSvg is then false.
QImage SkinPackage::DrawSkinSvg(const QString& name, QSize& size, qreal dpr) {
    if (!IsSvg(name)) {
        return {};
    }
    bool found = false;
    const QByteArray data = ReadFile(SvgNameFor(name), &found);
    return found ? DrawSvgPicture(data, size, dpr) : QImage();
}

// Loads and caches the picture at a ratio of 1, so the "@2x" file is not consulted.
QSize SkinPackage::ImageSize(const QString& name, bool fullPath) {
    return Image(name, 1, fullPath).size;
}

void SkinPackage::PrepareSvgPictures(const std::vector<SvgPictureRequest>& requests) {
    for (const SvgPictureRequest& request : requests) {
        if (request.size.isEmpty()) {
            continue;  // drawn at its own size: left to SvgImageAt
        }
        // The same lower limit as in SvgImageAt; otherwise the keys would differ and the prepared
        // picture would not be found.
        const qreal dpr = request.dpr < 1 ? 1 : request.dpr;
        const QString key = SvgKey(request.name, request.size, dpr);
        quint64 generation = 0;
        {
            QMutexLocker lock(&mutex_);
            if (images_.contains(key) || preparedSvg_.contains(key)) {
                continue;
            }
            preparedSvg_.insert(key, std::nullopt);
            // Read under the same lock as the claim, so a change of skin during the drawing shows
            // as a different number afterwards.
            generation = generation_;
        }
        QSize size = request.size;
        QImage image = DrawSkinSvg(request.name, size, dpr);
        QMutexLocker lock(&mutex_);
        if (generation == generation_) {
            // A null image is stored too: the entry then has a value, and a paint waiting for it
            // goes on instead of waiting for a picture that cannot be drawn.
            preparedSvg_.insert(key, std::move(image));
        }
        svgPrepared_.wakeAll();
    }
}

// Null when nothing is kept under the name. The shared pointer keeps a layout alive for its holder
// even after the caches are cleared.
std::shared_ptr<const MarkupNode> SkinPackage::CachedMarkup(const QString& name) {
    QMutexLocker lock(&mutex_);
    return markup_.value(name);
}

void SkinPackage::CacheMarkup(const QString& name, std::shared_ptr<const MarkupNode> node) {
    QMutexLocker lock(&mutex_);
    markup_.insert(name, std::move(node));
}

// Keeps the package open and the folders as they are. A paint waiting in SvgImageAt wakes, finds
// its key gone, claims it and draws the picture itself.
void SkinPackage::ClearCaches() {
    QMutexLocker lock(&mutex_);
    images_.clear();
    preparedSvg_.clear();  // a picture being drawn is dropped when it is done
    svgPrepared_.wakeAll();
    svgSources_.clear();
    svgKinds_.clear();
    markup_.clear();
    ++generation_;
}

qint64 SvgPicturesDrawn() {
    return svgPicturesDrawn.load();
}

void LoadSvgRenderer() {
    QSize size;
    // The empty size makes DrawSvg ask the document for its own, 1x1. DrawSvg is called directly,
    // so SvgPicturesDrawn does not count this.
    DrawSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)", size, 1);
}

}  // namespace vobi
