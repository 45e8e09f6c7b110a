#pragma once

// Pictures of what is dear to draw - antialiased round shapes, shaped text - made once and
// copied pixel for pixel on later paints. A copy matches drawing directly only when the
// painter maps logical to device pixels by a uniform scale (the device pixel ratio) plus a
// translation and composes with source-over; otherwise everything is drawn directly.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace vobi {

// Pictures are on by default; off, everything is drawn directly (to compare the two, or to
// rule the pictures out when something looks wrong).
void SetPaintPicturesEnabled(bool on);
bool PaintPicturesEnabled();

// The device pixels per logical pixel of `painter` when copies of pictures can stand in
// for drawing; false for rotations, shears, uneven scales and other composition modes.
bool PicturePixelScale(const QPainter& painter, qreal* scale);

// True when `text` in `font` drawn into a picture and copied looks exactly as drawn
// directly. Glyphs of outline fonts in the CFF format are blended with what is under them in
// linear light (their stems are darkened for it), which a picture on a transparent ground
// cannot do: text that uses such a font is drawn directly.
bool TextCopiesExactly(const QString& text, const QFont& font);

// A picture of what `paint` draws inside `bounds` (logical coordinates of the painter),
// kept between paints. `key` names everything the drawing depends on apart from where it
// is: the picture moves with `bounds` (a new one is made when `bounds` lands on another
// fraction of a device pixel). Whatever `paint` draws outside `bounds` is lost, so
// `bounds` must hold all of it; the painter's clip applies to the copy as it would to the
// drawing.
// The first paint with a new key, size or pixel fraction draws directly: a window shown
// once pays for no picture. The picture is made on the second paint with the same ones,
// unless `mayKeep` (asked then, once per picture) says a copy would not look the same.
// `paint` receives `painter` itself when it draws directly, another painter when it draws
// into the picture. Returns true when the drawing was a copy of the picture.
class CachedPicture {
public:
    bool Draw(QPainter& painter, const QRectF& bounds, size_t key,
              const std::function<void(QPainter&)>& paint,
              const std::function<bool()>& mayKeep = {});
    void Clear();
    bool IsEmpty() const { return pixmap_.isNull(); }

private:
    QPixmap pixmap_;
    bool seen_ = false;  // drawn once with the key, scale, size and phase below
    size_t key_ = 0;
    qreal scale_ = 0;
    QSizeF size_;    // logical size of the bounds it was made for
    QPointF phase_;  // fraction of a device pixel where the bounds started
    QPoint offset_;  // device position of the picture from the whole pixel of that start
};

// How many pictures (text and shapes) have been made since the process started; for tests.
qint64 PicturesMade();

// A round rectangle `shape` (logical coordinates, inside `box`) filled with `fill` (a
// top-to-bottom gradient over `box` to `fill2` when that is valid) and/or outlined with
// `penColor` at `penWidth`, antialiased. Pictures are shared by every control with the
// same size and look; a look is drawn directly the first time it is painted, and shapes
// about as large as a window are always drawn directly (filling and keeping a picture of
// that size costs more than drawing it).
void DrawRoundRectCached(QPainter& painter, const QRect& box, const QRectF& shape, qreal rx,
                         qreal ry, const QColor& fill, const QColor& fill2 = QColor(),
                         const QColor& penColor = QColor(), qreal penWidth = 0);

}  // namespace vobi
