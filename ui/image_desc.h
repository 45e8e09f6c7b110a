#pragma once

// Image descriptions as the skin and the pages write them:
//   "bg.png"                                   a whole picture, stretched over the control
//   "file='x.png' source='l,t,r,b'"            a part of the picture
//   "file='x.png' corner='l,t,r,b'"            nine-patch: the corners keep their size
//   "file='x.png' dest='l,t,r,b'"              drawn at this place inside the control
//   "file='/abs/p.png' restype='fullpath'"     a file outside the skin package
//   "file='x.png' fade='128'"                  alpha 0..255
//   "file='x.png' hole='true'"                 nine-patch without the middle
// Values may be quoted with ' or ". Unknown keys are ignored.

#include <QMargins>
#include <QRect>
#include <QString>

namespace vobi {

struct ImageDesc {
    QString file;
    bool fullPath = false;  // restype='fullpath'
    QRect source;           // valid when hasSource; otherwise the whole picture
    QMargins corner;
    QRect dest;  // relative to the control's top-left, when hasDest; an empty one draws nothing
    bool hasSource = false;
    bool hasDest = false;
    int fade = 255;
    bool hole = false;
    bool valid = false;  // a file name was found

    // Where it is drawn on a control at `controlRect`: `dest` there, or the whole control.
    QRect Placed(const QRect& controlRect) const {
        return hasDest ? dest.translated(controlRect.topLeft()) : controlRect;
    }
    // A whole skin picture, drawn at the size it is shown (an SVG source is rendered at that
    // size), not a part of one, a nine-patch or a file outside the skin.
    bool DrawnAtShownSize() const { return valid && !fullPath && !hasSource && corner.isNull(); }

    bool operator==(const ImageDesc&) const = default;
};

// Parses one description. Returns an invalid description (valid == false) for an empty
// string or a string without a file; `error` (optional) then tells why.
ImageDesc ParseImageDesc(const QString& text, QString* error = nullptr);

}  // namespace vobi
