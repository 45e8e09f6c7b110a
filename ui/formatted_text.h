#pragma once

// Formatted text: a small markup inside control texts.
//   {f n}...{/f}        font number n of the window (see <Font id="n"> in layouts)
//   {c #rrggbb}...{/c}  colour (#aarrggbb too)
//   {b}...{/b}          bold          {i}...{/i}  italic      {u}...{/u}  underline
//   {i file [n [k]]}    a picture from the skin; with n, the picture is a strip of n
//                       equal parts side by side and part k (from 0) is shown
//   {n} or a line feed  line break
//   {x w}               w pixels of blank space
// Every tag may also be written with angle brackets: <b>...</b>, <i LijuOn.png 1 0>.
// Anything that is not one of these tags stays text, so "a < b" or "{x}" show as written.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace vobi {

struct TextRun {
    enum class Kind { Text, Image, LineBreak, Space };
    Kind kind = Kind::Text;
    QString text;   // Text: the characters; Image: the file
    int font = -1;  // -1: the control's own font
    QColor color;   // invalid: the control's text colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int imageCount = 1;  // Image: parts of the strip
    int imageIndex = 0;  // Image: part shown
    int space = 0;       // Space: pixels

    bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> ParseFormattedText(const QString& text);

// The plain characters of a formatted text (tags removed, breaks as "\n").
QString FormattedPlainText(const QString& text);

// What drawing needs from the window: fonts by number and pictures by file name.
struct TextResources {
    std::function<QFont(int)> font;                       // -1 gives the control's font
    std::function<QSize(const QString& file)> imageSize;  // logical size of a whole picture
    std::function<void(QPainter&, const QString& file, const QRect& source, const QRect& dest)>
        drawImage;  // source in logical pixels of the picture
};

// Measures the formatted text laid out in `width` (unlimited when <= 0 or when `wrap` is
// false).
QSize MeasureFormattedText(const std::vector<TextRun>& runs, const TextResources& res, int width,
                           bool wrap);

// Draws the text inside `rect` with the text style flags of ui_defs.h (alignment, word
// break, single line).
void DrawFormattedText(QPainter& painter, const QRect& rect, const std::vector<TextRun>& runs,
                       const TextResources& res, const QColor& defaultColor, unsigned style);

// Keeps the laid-out and shaped lines of one formatted text between paints. Valid while the
// runs it was drawn from stay unchanged: call Invalidate when they change.
class FormattedTextCache {
public:
    FormattedTextCache();
    ~FormattedTextCache();
    void Invalidate();
    // `key` names everything else the layout depends on (the control's font number).
    void Draw(QPainter& painter, const QRect& rect, const std::vector<TextRun>& runs,
              const TextResources& res, const QColor& defaultColor, unsigned style, int key);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vobi
