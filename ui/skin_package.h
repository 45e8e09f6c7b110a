#pragma once

// Where layouts and pictures come from.
//
// Files are looked up by name ("dlg_message.xml", "btn_blue.svg") in this order:
//   1. the override folder (VOBI_SKIN_DIR, or SetOverrideFolder) - for skin development;
//   2. the skin package, a zip archive ("default.skin");
//   3. the folder that holds the package (loose files next to it).
// Names are relative; "\" is taken as "/"; names that climb out ("..") are refused.
//
// Pictures: "x.png" is read from a PNG file; when that is missing and "x.svg" exists, the
// SVG is rendered instead, at the device pixel ratio asked for, so pictures stay crisp at a
// ratio of 2. "restype='fullpath'" pictures are plain files anywhere.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWaitCondition>

#include <memory>
#include <optional>
#include <vector>

namespace vobi {

struct MarkupNode;

// A picture ready to draw: `pixmap` carries its device pixel ratio; `size` is logical.
struct SkinImage {
    QPixmap pixmap;
    QSize size;
    bool isNull() const { return pixmap.isNull(); }
};

// An SVG picture at a logical size and device pixel ratio, as SvgImageAt asks for it.
struct SvgPictureRequest {
    QString name;
    QSize size;
    qreal dpr = 1;
    bool operator==(const SvgPictureRequest&) const = default;
};

class SkinPackage {
public:
    // The one package of the process. The control library keeps it process-wide on purpose:
    // every layout load (dialog_builder), paint (paint_manager), formatted text and tip
    // window reads pictures and markup from it while controls are built from markup that
    // names only file names, so handing a package through every control constructor and
    // paint call would reshape the whole library for one value that never differs between
    // the windows of a process. Start-up opens it once; tests point it at their folders.
    static SkinPackage& Instance();

    // Opens the package; false (and a trace line) when it cannot be read. The folder that
    // holds it is used for loose files either way. Clears all caches.
    bool Open(const QString& packagePath);
    void SetOverrideFolder(const QString& folder);
    QString PackagePath() const;
    bool IsOpen() const;

    // The bytes of one file, or an empty array with *found = false.
    QByteArray ReadFile(const QString& name, bool* found = nullptr);
    bool Contains(const QString& name);

    // A skin picture (cached by name and ratio). `fullPath`: name is a file path.
    SkinImage Image(const QString& name, qreal dpr, bool fullPath = false);
    // Keeps `image`, decoded elsewhere as QImage(file) (for instance on a worker), as the
    // picture Image(file, dpr, true) gives from now on, so that its first paint does not
    // decode the file. A picture already kept for the file stays; a null image is ignored.
    void KeepFileImage(const QString& file, qreal dpr, const QImage& image);
    // True when Image(file, dpr, true) answers from what is kept.
    bool HasFileImage(const QString& file, qreal dpr);
    // An SVG picture rendered at a given logical size (cached); null when `name` has no
    // SVG source. A picture that PrepareSvgPictures is drawing is waited for, not drawn again;
    // one drawn here is not drawn by PrepareSvgPictures meanwhile.
    SkinImage SvgImageAt(const QString& name, QSize size, qreal dpr);
    // Draws the pictures of `requests` that are not kept yet, one after the other, for
    // SvgImageAt to hand out: a window's pictures drawn on another thread while its first
    // paint is still to come. Each picture is claimed before it is drawn, so a paint that asks
    // for it meanwhile waits for it, and one a paint has begun to draw is left to it. Pictures
    // drawn for a package that has been replaced or cleared meanwhile are dropped. Safe on any
    // thread.
    void PrepareSvgPictures(const std::vector<SvgPictureRequest>& requests);
    // Logical size of a picture without keeping more than needed.
    QSize ImageSize(const QString& name, bool fullPath = false);
    // True when the picture would be rendered from an SVG source (remembered per name
    // until the caches are cleared).
    bool IsSvg(const QString& name);
    // Changes whenever the pictures may have changed (Open, SetOverrideFolder, ClearCaches):
    // pictures kept outside the package stay valid while it stays the same.
    quint64 Generation() const;

    // Parsed layouts, shared by every builder (cleared by Open).
    std::shared_ptr<const MarkupNode> CachedMarkup(const QString& name);
    void CacheMarkup(const QString& name, std::shared_ptr<const MarkupNode> node);

    void ClearCaches();
    ~SkinPackage();

private:
    SkinPackage();
    QString NormalName(const QString& name) const;
    QByteArray ReadFromZip(const QString& name, bool* found);
    QString SvgNameFor(const QString& name);
    // The SVG source of skin picture `name` drawn at `size` (its own when empty; set to it) and
    // `dpr`; null when it has none. Safe on any thread.
    QImage DrawSkinSvg(const QString& name, QSize& size, qreal dpr);

    mutable QMutex mutex_;
    QString packagePath_;
    QString packageFolder_;
    QString overrideFolder_;
    void* zip_ = nullptr;  // SkinArchive*
    QHash<QString, SkinImage> images_;
    // SVG pictures drawn by PrepareSvgPictures, by SvgImageAt's key: empty while one is being
    // drawn (by either), then the picture (a null image when it could not be drawn) until
    // SvgImageAt takes it. Images, not pixmaps: they are made on another thread.
    QHash<QString, std::optional<QImage>> preparedSvg_;
    QWaitCondition svgPrepared_;  // with mutex_: a prepared picture is ready
    QHash<QString, QByteArray> svgSources_;
    QHash<QString, bool> svgKinds_;  // IsSvg answers
    quint64 generation_ = 1;
    QHash<QString, std::shared_ptr<const MarkupNode>> markup_;
};

// How many SVG pictures have been drawn since the process started (on any thread); for tests.
qint64 SvgPicturesDrawn();

// Loads what draws SVG pictures (the image reader's plugin and the SVG library) by drawing a
// one-pixel document, so the first picture does not. Safe on any thread (Qt hands the plugin
// to the main thread).
void LoadSvgRenderer();

}  // namespace vobi
