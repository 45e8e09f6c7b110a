#include "ui/paint_cache.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vobi {

namespace {

// Pictures larger than this are drawn directly: keeping them costs too much memory.
constexpr qint64 kMaxPicturePixels = 1024 * 1024;
// The shared round rectangles start over when they hold more pixels than this (32 MB).
constexpr qint64 kMaxShapePixels = 8 * 1024 * 1024;
// Round rectangles of more device pixels than this (a window's frame, a page's panel) are
// drawn directly: their insides are plain spans, cheaper to fill than a picture is to
// blend, and a picture of that size costs most of a first paint to make.
constexpr qint64 kMaxShapePicturePixels = 160 * 1024;
// Device pixels of the rows and columns kept between the corners of a large shape.
constexpr int kPatchMiddle = 64;

qint64 g_picturesMade = 0;

bool Near(qreal a, qreal b) {
    return std::abs(a - b) < 1e-6;
}

// Draws `paint` into a new picture of `area` (device pixels, relative to `base`, the
// device position of the whole pixel where the drawing is anchored). Logical points land in
// the picture exactly where they land on the painter's device, less base and area.
QPixmap MakePicture(const QPainter& target, qreal scale, QPointF base, const QRect& area,
                    const std::function<void(QPainter&)>& paint) {
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    if (const QPaintDevice* device = target.device()) {
        // Fonts sized in points come out the same size as on the device.
        image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    }
    {
        const QTransform& t = target.deviceTransform();
        QPainter p(&image);
        p.setRenderHints(target.renderHints());
        p.setFont(target.font());
        p.setPen(target.pen());
        p.translate((t.dx() - base.x() - area.x()) / scale, (t.dy() - base.y() - area.y()) / scale);
        paint(p);
    }
    ++g_picturesMade;
    return QPixmap::fromImage(std::move(image));
}

// Copies `pixmap` so that its top-left pixel lands on the device pixel `device`.
void CopyPicture(QPainter& painter, const QPixmap& pixmap, QPointF device, qreal scale) {
    const QTransform& t = painter.deviceTransform();
    painter.drawPixmap(QPointF((device.x() - t.dx()) / scale, (device.y() - t.dy()) / scale),
                       pixmap);
}

}  // namespace

namespace {
bool g_picturesEnabled = true;
}  // namespace

void SetPaintPicturesEnabled(bool on) {
    g_picturesEnabled = on;
}

bool PaintPicturesEnabled() {
    return g_picturesEnabled;
}

qint64 PicturesMade() {
    return g_picturesMade;
}

bool PicturePixelScale(const QPainter& painter, qreal* scale) {
    // Only raster devices: printers and recordings keep text and shapes as outlines.
    if (!g_picturesEnabled || !painter.isActive() ||
        painter.paintEngine()->type() != QPaintEngine::Raster ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return false;
    }
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || !Near(t.m11(), t.m22())) {
        return false;
    }
    *scale = t.m11();
    return true;
}

bool TextCopiesExactly(const QString& text, const QFont& font) {
    static QHash<QString, bool> fontsCopyExactly;  // by family and style of each font file
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        const QString id = raw.familyName() + u'|' + raw.styleName();
        auto it = fontsCopyExactly.constFind(id);
        if (it == fontsCopyExactly.constEnd()) {
            // The "maxp" version tells the outline format (0.5: CFF, 1.0: TrueType) without
            // reading the outlines: a CJK face's CFF table alone is many megabytes.
            const QByteArray maxp = raw.fontTable("maxp");
            const bool cff = maxp.startsWith(QByteArray::fromRawData("\x00\x00\x50\x00", 4));
            it = fontsCopyExactly.insert(id, !cff);
        }
        if (!*it) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- CachedPicture

void CachedPicture::Clear() {
    pixmap_ = QPixmap();
    seen_ = false;
}

bool CachedPicture::Draw(QPainter& painter, const QRectF& bounds, size_t key,
                         const std::function<void(QPainter&)>& paint,
                         const std::function<bool()>& mayKeep) {
    qreal scale = 0;
    if (bounds.isEmpty() || !PicturePixelScale(painter, &scale)) {
        paint(painter);
        return false;
    }
    const QTransform& t = painter.deviceTransform();
    const QPointF anchor = t.map(bounds.topLeft());
    const QPointF base(std::floor(anchor.x()), std::floor(anchor.y()));
    const QPointF phase = anchor - base;
    if (!seen_ || key != key_ || !Near(scale, scale_) || bounds.size() != size_ ||
        !Near(phase.x(), phase_.x()) || !Near(phase.y(), phase_.y())) {
        // Drawn once as it is; the picture comes when the same drawing is painted again.
        pixmap_ = QPixmap();
        seen_ = true;
        key_ = key;
        scale_ = scale;
        size_ = bounds.size();
        phase_ = phase;
        paint(painter);
        return false;
    }
    if (pixmap_.isNull()) {
        const QRect area = t.mapRect(bounds).translated(-base).toAlignedRect();
        if (qint64(area.width()) * area.height() > kMaxPicturePixels || (mayKeep && !mayKeep())) {
            paint(painter);
            return false;
        }
        pixmap_ = MakePicture(painter, scale, base, area, paint);
        offset_ = area.topLeft();
    }
    CopyPicture(painter, pixmap_, base + QPointF(offset_), scale);
    return true;
}

// ---------------------------------------------------------------- round rectangles

namespace {

struct ShapeKey {
    QSize box;
    QRectF shape;  // relative to the box
    qreal rx = 0;
    qreal ry = 0;
    QRgb fill = 0;
    QRgb fill2 = 0;
    bool gradient = false;
    QRgb pen = 0;
    qreal penWidth = 0;
    qreal scale = 1;
    bool patch = false;  // the corners and one row and column of a large shape
    bool operator==(const ShapeKey&) const = default;
};

size_t qHash(const ShapeKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.box.width(), k.box.height(), k.shape.x(), k.shape.y(),
                      k.shape.width(), k.shape.height(), k.rx, k.ry, k.fill, k.fill2, k.gradient,
                      k.pen, k.penWidth, k.scale, k.patch);
}

struct ShapePictures {
    QHash<ShapeKey, QPixmap> pictures;
    QSet<ShapeKey> seen;  // looks painted once, without a picture yet
    qint64 pixels = 0;
    void Clear() {
        pictures.clear();
        seen.clear();
        pixels = 0;
    }
};

// Looks painted once are forgotten when there are more than this many.
constexpr qsizetype kMaxSeenShapes = 4096;

ShapePictures& SharedShapes() {
    static ShapePictures* shapes = [] {
        auto* s = new ShapePictures;
        // Pixmaps go before the application does.
        qAddPostRoutine([] { SharedShapes().Clear(); });
        return s;
    }();
    return *shapes;
}

void PaintRoundRect(QPainter& p, const QRect& box, const QRectF& shape, qreal rx, qreal ry,
                    const QColor& fill, const QColor& fill2, const QColor& penColor,
                    qreal penWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (penColor.isValid() && penWidth > 0) {
        QPen pen(penColor, penWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    if (!fill.isValid()) {
        p.setBrush(Qt::NoBrush);
    } else if (fill2.isValid()) {
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, fill);
        g.setColorAt(1, fill2);
        p.setBrush(g);
    } else {
        p.setBrush(fill);
    }
    p.drawRoundedRect(shape, rx, ry);
    p.restore();
}

}  // namespace

namespace {

// A picture kept by `key` in the shared pictures, made on the second paint of the key;
// null on the first.
const QPixmap* SharedShape(const ShapeKey& key, const QPainter& painter, qreal scale, QPointF base,
                           const QRect& area, const std::function<void(QPainter&)>& paint) {
    ShapePictures& shapes = SharedShapes();
    auto it = shapes.pictures.constFind(key);
    if (it == shapes.pictures.constEnd()) {
        if (!shapes.seen.contains(key)) {
            // The first paint of this look draws it; the second keeps a picture.
            if (shapes.seen.size() >= kMaxSeenShapes) {
                shapes.seen.clear();
            }
            shapes.seen.insert(key);
            return nullptr;
        }
        shapes.seen.remove(key);
        const qint64 pixels = qint64(area.width()) * area.height();
        if (shapes.pixels + pixels > kMaxShapePixels) {
            shapes.Clear();  // sizes come and go while windows are resized
        }
        shapes.pixels += pixels;
        it = shapes.pictures.insert(key, MakePicture(painter, scale, base, area, paint));
    }
    return &*it;
}

}  // namespace

void DrawRoundRectCached(QPainter& painter, const QRect& box, const QRectF& shape, qreal rx,
                         qreal ry, const QColor& fill, const QColor& fill2, const QColor& penColor,
                         qreal penWidth) {
    auto paint = [&](QPainter& p) {
        PaintRoundRect(p, box, shape, rx, ry, fill, fill2, penColor, penWidth);
    };
    qreal scale = 0;
    if (box.isEmpty() || !PicturePixelScale(painter, &scale)) {
        paint(painter);
        return;
    }
    const QTransform& t = painter.deviceTransform();
    const QPointF anchor = t.map(QPointF(box.topLeft()));
    const QPointF base(std::floor(anchor.x()), std::floor(anchor.y()));
    const QRect area = t.mapRect(QRectF(box)).translated(-base).toAlignedRect();
    if (!Near(anchor.x(), base.x()) || !Near(anchor.y(), base.y())) {
        paint(painter);  // between device pixels: drawn as it is
        return;
    }
    ShapeKey key;
    key.box = box.size();
    key.shape = shape.translated(-QPointF(box.topLeft()));
    key.rx = rx;
    key.ry = ry;
    key.fill = fill.isValid() ? fill.rgba() : 0;
    key.gradient = fill.isValid() && fill2.isValid();
    key.fill2 = key.gradient ? fill2.rgba() : 0;
    const bool outlined = penColor.isValid() && penWidth > 0;
    key.pen = outlined ? penColor.rgba() : 0;
    key.penWidth = outlined ? penWidth : 0;
    key.scale = scale;
    if (qint64(area.width()) * area.height() <= kMaxShapePicturePixels) {
        if (const QPixmap* picture = SharedShape(key, painter, scale, base, area, paint)) {
            CopyPicture(painter, *picture, base + QPointF(area.topLeft()), scale);
        } else {
            paint(painter);
        }
        return;
    }
    // A large shape: its rows between the corners are all alike, and so are its columns,
    // unless a gradient runs down it. The picture holds the corners and one row and column
    // between them (the same shape on a smaller box, pulled in by whole device pixels);
    // the copy stretches that row and column and fills the inside with its one colour.
    const qreal boxWidth = box.width() * scale;
    const qreal boxHeight = box.height() * scale;
    const qreal edge = std::max({key.shape.left(), key.shape.top(), box.width() - key.shape.right(),
                                 box.height() - key.shape.bottom(), 0.0});
    const int cx = int(std::ceil((edge + rx + key.penWidth + 2) * scale));
    const int cy = int(std::ceil((edge + ry + key.penWidth + 2) * scale));
    // Along the straight edges only this many device pixels from the outside differ from
    // the inside.
    const int outer = int(std::ceil((edge + key.penWidth + 2) * scale));
    // The picture's middle: a stretch of rows and columns as they are along the edges,
    // copied over and over along them.
    const int mx = std::min(kPatchMiddle, area.width() - 2 * cx);
    const int my = std::min(kPatchMiddle, area.height() - 2 * cy);
    const int dx = area.width() - (2 * cx + mx);
    const int dy = area.height() - (2 * cy + my);
    if (key.gradient || !Near(boxWidth, std::round(boxWidth)) ||
        !Near(boxHeight, std::round(boxHeight)) || mx < 8 || my < 8) {
        paint(painter);
        return;
    }
    key.patch = true;
    key.shape.setRight(key.shape.right() - dx / scale);
    key.shape.setBottom(key.shape.bottom() - dy / scale);
    key.box = QSize(2 * cx + mx, 2 * cy + my);  // device pixels
    const QRect small(area.topLeft(), key.box);
    const QRectF smallShape = key.shape.translated(QPointF(box.topLeft()));
    auto paintSmall = [&](QPainter& p) {
        PaintRoundRect(p, box, smallShape, rx, ry, fill, QColor(), penColor, penWidth);
    };
    const QPixmap* picture = SharedShape(key, painter, scale, base, small, paintSmall);
    if (!picture) {
        paint(painter);
        return;
    }
    const QPoint origin = base.toPoint() + area.topLeft();
    const int w = area.width();
    const int h = area.height();
    // Bands across: left corner, middle, right corner; the same down. `from`: where the
    // band lies in the picture, `to`/`length`: where and how long on the device.
    struct Band {
        int from, size, to, length;
    };
    const Band across[3] = {{0, cx, 0, cx}, {cx, mx, cx, w - 2 * cx}, {cx + mx, cx, w - cx, cx}};
    const Band down[3] = {{0, cy, 0, cy}, {cy, my, cy, h - 2 * cy}, {cy + my, cy, h - cy, cy}};
    const QTransform& dt = painter.deviceTransform();
    auto logical = [&](int x, int y) {
        return QPointF((origin.x() + x - dt.dx()) / scale, (origin.y() + y - dt.dy()) / scale);
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Band& row : down) {
        for (const Band& col : across) {
            if (&row == &down[1] && &col == &across[1]) {
                // The inside is the fill alone.
                if (fill.isValid() && fill.alpha() > 0) {
                    const QPointF at = logical(col.to, row.to);
                    painter.fillRect(QRectF(at, QSizeF(col.length, row.length) / scale), fill);
                }
                continue;
            }
            // An edge's band: only its outer strip is copied, the rest is the inside.
            Band r = row;
            Band c = col;
            const bool topOrBottom = &col == &across[1];
            const bool leftOrRight = &row == &down[1];
            Band& cut = topOrBottom ? r : c;
            if ((topOrBottom || leftOrRight) && outer < cut.size) {
                const bool far = topOrBottom ? &row == &down[2] : &col == &across[2];
                const int inside = cut.size - outer;
                if (fill.isValid() && fill.alpha() > 0) {
                    const int at = far ? cut.to : cut.to + outer;
                    const QRectF rect =
                        topOrBottom ? QRectF(logical(c.to, at), QSizeF(c.length, inside) / scale)
                                    : QRectF(logical(at, r.to), QSizeF(inside, r.length) / scale);
                    painter.fillRect(rect, fill);
                }
                if (far) {
                    cut.from += inside;
                    cut.to += inside;
                }
                cut.size = outer;
                cut.length = outer;
            }
            for (int y = 0; y < r.length; y += r.size) {
                for (int x = 0; x < c.length; x += c.size) {
                    const int pw = std::min(c.size, c.length - x);
                    const int ph = std::min(r.size, r.length - y);
                    painter.drawPixmap(logical(c.to + x, r.to + y), *picture,
                                       QRectF(c.from, r.from, pw, ph));
                }
            }
        }
    }
    painter.restore();
}

}  // namespace vobi
