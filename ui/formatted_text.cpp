/*
 * Turns marked-up text into runs, lays the runs out as lines of pieces and paints them. LayoutRuns
 * measures and wraps for both measuring and drawing; DrawLines then aligns the lines and paints
 * them. Pieces point back into the caller's run vector, so that vector must outlive the lines and
 * stay unchanged. FormattedTextCache keeps the lines between paints together with a picture of
 * them, and paints on top of it those pieces that a picture would not show alike.
 */
#include "ui/formatted_text.h"

#include "ui/paint_cache.h"
#include "ui/skin_package.h"
#include "ui/ui_defs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>

namespace vobi {

namespace {

// The style in force at one point of the text. Opening tags push a changed copy, so nested tags
// add up; font -1 and an invalid colour mean the control's own.
struct Style {
    int font = -1;
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Tries to read one tag at text[i] (which is '{' or '<'). On success appends what the tag
// means, updates the style stacks and returns the index after the tag.
qsizetype ReadTag(const QString& text, qsizetype i, std::vector<Style>& stack,
                  std::vector<TextRun>& out) {
    const QChar open = text[i];
    const QChar close = open == u'{' ? u'}' : u'>';
    const qsizetype end = text.indexOf(close, i + 1);
    // A tag whose closing bracket is missing or more than 300 characters away is no tag. Every -1
    // from here on makes the caller keep the opening bracket as an ordinary character.
    if (end < 0 || end - i > 300) {
        return -1;
    }
    const QString body = text.mid(i + 1, end - i - 1);
    if (body.isEmpty()) {
        return -1;
    }
    const QStringList words = body.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return -1;
    }
    const QString tag = words[0];
    Style cur = stack.back();
    auto push = [&](const Style& s) {
        stack.push_back(s);
        return end + 1;
    };
    // Closing tags are not matched by name: each undoes the latest push. In "{b}{i}x{/b}y" the y
    // stays bold and loses the italic. The bottom entry is never removed, so stack.back() is valid
    // even after a stray closing tag.
    auto pop = [&]() {
        if (stack.size() > 1) {
            stack.pop_back();
        }
        return end + 1;
    };
    // One-word tags are settled here, which keeps {i} for italic apart from {i file} for a picture
    // further down.
    if (words.size() == 1) {
        if (tag == u"b") {
            cur.bold = true;
            return push(cur);
        }
        if (tag == u"i") {
            cur.italic = true;
            return push(cur);
        }
        if (tag == u"u") {
            cur.underline = true;
            return push(cur);
        }
        if (tag == u"n") {
            TextRun r;
            r.kind = TextRun::Kind::LineBreak;
            out.push_back(r);
            return end + 1;
        }
        if (tag == u"/b" || tag == u"/i" || tag == u"/u" || tag == u"/f" || tag == u"/c") {
            return pop();
        }
        return -1;
    }
    if (tag == u"f" && words.size() == 2) {
        bool ok = false;
        const int n = words[1].toInt(&ok);
        // A negative number is refused because -1 stands for the control's own font.
        if (!ok || n < 0) {
            return -1;
        }
        cur.font = n;
        return push(cur);
    }
    if (tag == u"c" && words.size() == 2) {
        const QColor c = ParseColor(words[1]);
        if (!c.isValid()) {
            return -1;
        }
        cur.color = c;
        return push(cur);
    }
    if (tag == u"x" && words.size() == 2) {
        bool ok = false;
        const int n = words[1].toInt(&ok);
        if (!ok || n < 0) {
            return -1;
        }
        TextRun r;
        r.kind = TextRun::Kind::Space;
        r.space = n;
        out.push_back(r);
        return end + 1;
    }
    if (tag == u"i" && words.size() <= 4) {
        TextRun r;
        r.kind = TextRun::Kind::Image;
        r.text = words[1];
        bool ok = true;
        if (words.size() >= 3) {
            r.imageCount = words[2].toInt(&ok);
            // LayoutRuns divides by this count, so zero must not get through.
            if (!ok || r.imageCount < 1) {
                return -1;
            }
        }
        if (words.size() == 4) {
            r.imageIndex = words[3].toInt(&ok);
            // Parts count from 0: {i file 3 2} shows the last of three, and {i file 3 3} stays
            // text.
            if (!ok || r.imageIndex < 0 || r.imageIndex >= r.imageCount) {
                return -1;
            }
        }
        out.push_back(r);
        return end + 1;
    }
    return -1;
}

}  // namespace

// Collects plain characters in pending and turns them into a run whenever a tag, a line break or
// the end is met. Text without tags and breaks gives one run; an empty text gives none.
std::vector<TextRun> ParseFormattedText(const QString& text) {
    std::vector<TextRun> out;
    std::vector<Style> stack(1);
    QString pending;
    // Thanks to the joining below, tags that enclose nothing do not split the text: "a{b}{/b}c"
    // ends as the single run "ac".
    auto flush = [&]() {
        if (pending.isEmpty()) {
            return;
        }
        const Style& s = stack.back();
        TextRun r;
        r.text = pending;
        r.font = s.font;
        r.color = s.color;
        r.bold = s.bold;
        r.italic = s.italic;
        r.underline = s.underline;
        // Neighbours of the same style join into one run.
        if (!out.empty() && out.back().kind == TextRun::Kind::Text && out.back().font == r.font &&
            out.back().color == r.color && out.back().bold == r.bold &&
            out.back().italic == r.italic && out.back().underline == r.underline) {
            out.back().text += r.text;
        } else {
            out.push_back(r);
        }
        pending.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar ch = text[i];
        if (ch == u'{' || ch == u'<') {
            std::vector<TextRun> tagOut;
            // ReadTag changes the stack before the text in front of the tag has been flushed, so
            // the old stack is put back for the flush. In "a{b}c" the a would otherwise turn bold.
            std::vector<Style> before = stack;
            const qsizetype next = ReadTag(text, i, stack, tagOut);
            if (next > 0) {
                // Flush with the style that was in force before the tag.
                std::vector<Style> after = stack;
                stack = before;
                flush();
                stack = after;
                for (auto& r : tagOut) {
                    out.push_back(r);
                }
                i = next;
                continue;
            }
        }
        // A bracket that starts no tag falls through to here and is kept as text. A carriage
        // return is dropped, so a CR LF pair gives one break.
        if (ch == u'\n') {
            flush();
            TextRun r;
            r.kind = TextRun::Kind::LineBreak;
            out.push_back(r);
        } else if (ch != u'\r') {
            pending += ch;
        }
        ++i;
    }
    flush();
    return out;
}

QString FormattedPlainText(const QString& text) {
    QString plain;
    for (const TextRun& r : ParseFormattedText(text)) {
        if (r.kind == TextRun::Kind::Text) {
            plain += r.text;
        } else if (r.kind == TextRun::Kind::LineBreak) {
            plain += u'\n';
        }
    }
    return plain;
}

namespace {

// One piece placed on a line.
struct Piece {
    const TextRun* run = nullptr;
    QString text;  // for text pieces
    QFont font;
    std::shared_ptr<QStaticText> shaped;  // made on first cached draw
    int copies = -1;  // text in a picture looks as drawn (1) or not (0); -1: not asked yet
    int width = 0;
    int ascent = 0;
    int descent = 0;
    QRect imageSource;
    QSize imageSize;
};

// Ascent and descent are the largest among the pieces, so differing fonts and pictures share one
// baseline; the line is ascent + descent high.
struct Line {
    std::vector<Piece> pieces;
    int width = 0;
    int ascent = 0;
    int descent = 0;
};

// Tags can only add bold, italic or underline: a window font that is bold already stays bold
// outside {b}.
QFont RunFont(const TextRun& r, const TextResources& res) {
    QFont f = res.font ? res.font(r.font) : QFont();
    if (r.bold) {
        f.setBold(true);
    }
    if (r.italic) {
        f.setItalic(true);
    }
    if (r.underline) {
        f.setUnderline(true);
    }
    return f;
}

// Splits text into pieces that may not be broken: a Latin word with its trailing blanks, or
// a single CJK character.
std::vector<QString> BreakUnits(const QString& s) {
    std::vector<QString> units;
    QString cur;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Characters from U+2E80 up stand alone, so a line may break on either side of them: "ab
        // cd中" gives "ab ", "cd" and "中".
        const bool wide = c.unicode() >= 0x2E80;
        if (wide) {
            if (!cur.isEmpty()) {
                units.push_back(cur);
                cur.clear();
            }
            units.push_back(QString(c));
            continue;
        }
        cur += c;
        if (c.isSpace()) {
            // the blank ends the word
            if (i + 1 < s.size() && !s[i + 1].isSpace()) {
                units.push_back(cur);
                cur.clear();
            }
        }
    }
    if (!cur.isEmpty()) {
        units.push_back(cur);
    }
    return units;
}

// Returns at least one line, so empty text still measures one line of the control's font. Without
// wrapping, or with a width of 0 or less, lines end at line breaks only.
std::vector<Line> LayoutRuns(const std::vector<TextRun>& runs, const TextResources& res, int width,
                             bool wrap) {
    std::vector<Line> lines(1);
    const bool limit = wrap && width > 0;
    auto place = [&](Piece p) {
        Line* line = &lines.back();
        // With width 100, a piece 30 wide after 80 wraps, as 110 is too much. An empty line takes
        // any piece, however wide, so no blank line is left before an oversized one.
        if (limit && !line->pieces.empty() && line->width + p.width > width) {
            lines.emplace_back();
            // emplace_back may move the lines in memory, so the pointer is fetched again.
            line = &lines.back();
            if (p.run && p.run->kind == TextRun::Kind::Text && p.text.trimmed().isEmpty()) {
                return;  // no blank at the start of a wrapped line
            }
        }
        line->width += p.width;
        line->ascent = std::max(line->ascent, p.ascent);
        line->descent = std::max(line->descent, p.descent);
        line->pieces.push_back(std::move(p));
    };
    QFont defaultFont = res.font ? res.font(-1) : QFont();
    for (const TextRun& r : runs) {
        switch (r.kind) {
            case TextRun::Kind::LineBreak: {
                // An empty line takes the height of the control's font, so two breaks in a row
                // leave a visible gap.
                if (lines.back().pieces.empty()) {
                    QFontMetrics fm(defaultFont);
                    lines.back().ascent = std::max(lines.back().ascent, fm.ascent());
                    lines.back().descent = std::max(lines.back().descent, fm.descent());
                }
                lines.emplace_back();
                break;
            }
            case TextRun::Kind::Space: {
                Piece p;
                p.run = &r;
                p.width = r.space;
                place(p);
                break;
            }
            case TextRun::Kind::Image: {
                Piece p;
                p.run = &r;
                const QSize whole = res.imageSize ? res.imageSize(r.text) : QSize();
                // A picture of unknown or empty size takes no room and is not drawn.
                if (whole.isEmpty()) {
                    break;
                }
                // Whole pixels only: a strip 92 wide in 3 parts gives parts of 30, and part 2
                // starts at 60.
                const int partW = whole.width() / r.imageCount;
                p.imageSource = QRect(partW * r.imageIndex, 0, partW, whole.height());
                p.imageSize = QSize(partW, whole.height());
                p.width = partW;
                // With all its height above the baseline, the picture stands on the baseline of
                // the text.
                p.ascent = whole.height();
                p.descent = 0;
                place(p);
                break;
            }
            case TextRun::Kind::Text: {
                const QFont f = RunFont(r, res);
                const QFontMetrics fm(f);
                const auto units = limit ? BreakUnits(r.text) : std::vector<QString>{r.text};
                for (const QString& u : units) {
                    Piece p;
                    p.run = &r;
                    p.text = u;
                    p.font = f;
                    p.width = fm.horizontalAdvance(u);
                    p.ascent = fm.ascent();
                    p.descent = fm.descent();
                    // A word wider than the whole line is split by characters.
                    if (limit && p.width > width && u.size() > 1) {
                        for (const QChar c : u) {
                            Piece q = p;
                            q.text = QString(c);
                            q.width = fm.horizontalAdvance(c);
                            place(q);
                        }
                        continue;
                    }
                    place(p);
                }
                break;
            }
        }
    }
    // Catches the lines that got no height above: an empty last line, or one that holds only {x}
    // space.
    for (Line& l : lines) {
        if (l.ascent == 0 && l.descent == 0) {
            QFontMetrics fm(defaultFont);
            l.ascent = fm.ascent();
            l.descent = fm.descent();
        }
    }
    return lines;
}

}  // namespace

// Lays the runs out afresh on each call. Even with wrapping the result can be wider than `width`,
// when a single character or picture is.
QSize MeasureFormattedText(const std::vector<TextRun>& runs, const TextResources& res, int width,
                           bool wrap) {
    const auto lines = LayoutRuns(runs, res, width, wrap);
    int w = 0;
    int h = 0;
    for (const Line& l : lines) {
        w = std::max(w, l.width);
        h += l.ascent + l.descent;
    }
    return QSize(w, h);
}

namespace {

std::vector<Line> LayoutForDrawing(const QRect& rect, const std::vector<TextRun>& runs,
                                   const TextResources& res, unsigned style) {
    // The single-line flag wins over word break.
    const bool wrap = (style & textstyle::kWordBreak) && !(style & textstyle::kSingleLine);
    auto lines = LayoutRuns(runs, res, rect.width(), wrap);
    if (style & textstyle::kSingleLine && lines.size() > 1) {
        // Single line: breaks become nothing, the pieces follow each other.
        Line one;
        for (Line& l : lines) {
            for (Piece& p : l.pieces) {
                one.width += p.width;
                one.ascent = std::max(one.ascent, p.ascent);
                one.descent = std::max(one.descent, p.descent);
                one.pieces.push_back(std::move(p));
            }
        }
        lines.assign(1, std::move(one));
    }
    return lines;
}

// Where lines `total` pixels high start inside `rect`.
int LinesTop(const QRect& rect, int total, unsigned style) {
    if (style & textstyle::kVCenter) {
        return rect.top() + (rect.height() - total) / 2;
    }
    if (style & textstyle::kBottom) {
        // QRect::bottom() is the last row inside, hence the 1: top 10 and height 50 give bottom
        // 59, and 20 rows of text start at 40.
        return rect.bottom() + 1 - total;
    }
    return rect.top();
}

// Which pieces DrawLines draws: all, or only those that may go into a picture, or the rest.
enum class Pieces { All, Copied, Direct };

// Spaces and pictures may always go into the cached picture. Text is put to TextCopiesExactly once
// and the answer is kept in the piece, which is why the piece is not const.
bool PieceCopies(Piece& p) {
    if (!p.run || p.run->kind != TextRun::Kind::Text) {
        return true;
    }
    if (p.copies < 0) {
        p.copies = TextCopiesExactly(p.text, p.font) ? 1 : 0;
    }
    return p.copies == 1;
}

// Skipped pieces still advance x, so the Copied and Direct passes put their pieces at the same
// places as one full pass. keepShaped stores shaped text in the pieces, which pays only when the
// lines are kept for another paint.
void DrawLines(QPainter& painter, const QRect& rect, std::vector<Line>& lines,
               const TextResources& res, const QColor& defaultColor, unsigned style,
               bool keepShaped, Pieces which = Pieces::All) {
    int total = 0;
    for (const Line& l : lines) {
        total += l.ascent + l.descent;
    }
    int y = LinesTop(rect, total, style);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (Line& l : lines) {
        int x = rect.left();
        if (style & textstyle::kCenter) {
            x = rect.left() + (rect.width() - l.width) / 2;
        } else if (style & textstyle::kRight) {
            x = rect.right() + 1 - l.width;
        }
        const int baseline = y + l.ascent;
        for (Piece& p : l.pieces) {
            if (which != Pieces::All && PieceCopies(p) != (which == Pieces::Copied)) {
                x += p.width;
                continue;
            }
            if (p.run->kind == TextRun::Kind::Text) {
                painter.setFont(p.font);
                painter.setPen(p.run->color.isValid() ? p.run->color : defaultColor);
                if (keepShaped) {
                    if (!p.shaped) {
                        p.shaped = std::make_shared<QStaticText>(p.text);
                        p.shaped->setTextFormat(Qt::PlainText);
                        p.shaped->prepare(QTransform(), p.font);
                    }
                    // Static text is placed by its top left corner while drawText takes the
                    // baseline, hence the ascent taken off.
                    painter.drawStaticText(QPointF(x, baseline - p.ascent), *p.shaped);
                } else {
                    painter.drawText(QPoint(x, baseline), p.text);
                }
            } else if (p.run->kind == TextRun::Kind::Image && res.drawImage) {
                const QRect dest(QPoint(x, baseline - p.imageSize.height()), p.imageSize);
                res.drawImage(painter, p.run->text, p.imageSource, dest);
            }
            x += p.width;
        }
        y += l.ascent + l.descent;
    }
    painter.restore();
}

}  // namespace

void DrawFormattedText(QPainter& painter, const QRect& rect, const std::vector<TextRun>& runs,
                       const TextResources& res, const QColor& defaultColor, unsigned style) {
    auto lines = LayoutForDrawing(rect, runs, res, style);
    DrawLines(painter, rect, lines, res, defaultColor, style, false);
}

// Width, style and key tell whether the lines still fit; the runs themselves are not compared. The
// lines point into the run vector of the Draw call that laid them out, so replacing or moving that
// vector calls for Invalidate.
struct FormattedTextCache::Impl {
    std::vector<Line> lines;
    bool valid = false;
    int width = -1;
    unsigned style = 0;
    int key = 0;
    CachedPicture picture;  // the lines drawn, but for pieces a picture cannot show alike
    int someDirect = -1;    // such pieces are there (1) or not (0); -1: not looked at yet
};

FormattedTextCache::FormattedTextCache() : impl_(std::make_unique<Impl>()) {}
FormattedTextCache::~FormattedTextCache() = default;

void FormattedTextCache::Invalidate() {
    impl_->valid = false;
    impl_->lines.clear();
    impl_->picture.Clear();
    impl_->someDirect = -1;
}

void FormattedTextCache::Draw(QPainter& painter, const QRect& rect,
                              const std::vector<TextRun>& runs, const TextResources& res,
                              const QColor& defaultColor, unsigned style, int key) {
    Impl& c = *impl_;
    // Moving the rectangle or changing its height keeps the layout, as only the width decides
    // where lines wrap. The picture has a key of its own below, which adds the height, the default
    // colour and the skin.
    if (!c.valid || c.width != rect.width() || c.style != style || c.key != key) {
        c.lines = LayoutForDrawing(rect, runs, res, style);
        c.valid = true;
        c.width = rect.width();
        c.style = style;
        c.key = key;
        c.picture.Clear();
        c.someDirect = -1;
    }
    // The lines are drawn inside `rect` only; rows above and below them stay empty.
    int total = 0;
    int tallest = 0;
    for (const Line& l : c.lines) {
        total += l.ascent + l.descent;
        tallest = std::max(tallest, l.ascent + l.descent);
    }
    const int top = LinesTop(rect, total, style);
    // One height of the tallest line is added above and below for ink that reaches past its line,
    // then cut to `rect`. Two lines of 20 centred in a rectangle 100 high at row 0 start at row 30
    // and give rows 10 to 89.
    const QRect bounds =
        rect & QRect(rect.left(), top - tallest, rect.width(), total + 2 * tallest);
    // Pictures inside the text come from the skin: another skin draws them anew.
    const size_t pictureKey =
        qHashMulti(0, rect.width(), rect.height(), bounds.top() - rect.top(), bounds.height(),
                   defaultColor.rgba(), SkinPackage::Instance().Generation());
    // Drawn directly (the first paint), every piece goes straight to the painter.
    const bool copied = c.picture.Draw(painter, QRectF(bounds), pictureKey, [&](QPainter& p) {
        DrawLines(p, rect, c.lines, res, defaultColor, style, true,
                  &p == &painter ? Pieces::All : Pieces::Copied);
    });
    if (!copied) {
        return;
    }
    // Asked only once a picture is in use, then kept until the next layout resets it.
    if (c.someDirect < 0) {
        c.someDirect = 0;
        for (Line& l : c.lines) {
            for (Piece& p : l.pieces) {
                c.someDirect |= PieceCopies(p) ? 0 : 1;
            }
        }
    }
    // These pieces were left out of the picture, so they are painted over it at every paint.
    if (c.someDirect == 1) {
        DrawLines(painter, rect, c.lines, res, defaultColor, style, true, Pieces::Direct);
    }
}

}  // namespace vobi
