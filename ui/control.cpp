/*
 * Keeps one control's state and turns changes to it into repaints, layout requests and finally
 * pixels. Setters store a value and then go through Invalidate when the look changed or
 * NeedParentUpdate when the place may change; both work through manager_ and do nothing while the
 * control is detached. DoPaint later reads the stored fields layer by layer, and text passes
 * through caches that are compared with the current text and font on each draw. Layout attributes
 * arrive as strings in SetAttribute and largely end in the same setters. The parent_ chain decides
 * effective visibility and enabling, and carries unused input upwards.
 */
#include "ui/control.h"

#include "ui/paint_cache.h"
#include "ui/paint_manager.h"

#include <QPainter>
#include <QPainterPath>

namespace vobi {

CControlUI::CControlUI() = default;

// Derived parts are already destroyed here, so virtual calls made during UnregisterControl reach
// the versions of this class.
CControlUI::~CControlUI() {
    if (manager_) {
        manager_->UnregisterControl(this);
    }
}

void CControlUI::SetName(const QString& name) {
    if (name == name_) {
        return;
    }
    // The old name is copied before name_ changes: RenameControl runs when GetName already returns
    // the new one, so it has to be told what the control was called.
    const QString old = name_;
    name_ = name;
    if (manager_) {
        manager_->RenameControl(this, old);
    }
}

// A null manager detaches the control. Passing the present manager with another parent only
// changes parent_, without a second registration.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    // Leaving the old window must come before manager_ is overwritten, as the pointer to it is
    // lost afterwards.
    if (manager_ && manager_ != manager) {
        manager_->UnregisterControl(this);
    }
    // Taken before the assignment below, which would make the comparison useless.
    const bool fresh = manager_ != manager;
    manager_ = manager;
    parent_ = parent;
    if (manager_ && fresh) {
        manager_->RegisterControl(this);
    }
}

// Parses markup once per change, so that painting can reuse runs_. The plain text caches need no
// reset here, since DrawText compares their text itself.
void CControlUI::SetText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    // A brace or an angle bracket is enough to count as markup: "Save" stays plain, "a < b" goes
    // through the parser. With formatted text off everything is plain.
    runsPlain_ = !showHtml_ || (!text_.contains(u'{') && !text_.contains(u'<'));
    runs_ = runsPlain_ ? std::vector<TextRun>{} : ParseFormattedText(text_);
    // The cached lines were made from the previous runs_ and would otherwise still be drawn.
    formattedCache_.Invalidate();
    Invalidate();
}

// Whether text_ counts as markup depends on showHtml_, so the same text has to be parsed again.
void CControlUI::SetShowHtml(bool on) {
    showHtml_ = on;
    const QString t = text_;
    // SetText returns early on equal text; clearing text_ first makes it do the work. An empty
    // text still returns early, which is harmless as it has nothing to parse.
    text_.clear();
    SetText(t);
}

// The colour, picture, border and text setters that follow ask for a repaint but no new layout,
// because the control's rectangle does not depend on them here.
void CControlUI::SetBkColor(const QColor& c) {
    bkColor_ = c;
    Invalidate();
}
void CControlUI::SetBkColor2(const QColor& c) {
    bkColor2_ = c;
    Invalidate();
}
void CControlUI::SetBkImage(const QString& desc) {
    bkImage_ = desc;
    Invalidate();
}
void CControlUI::SetForeImage(const QString& desc) {
    foreImage_ = desc;
    Invalidate();
}
void CControlUI::SetBorderColor(const QColor& c) {
    borderColor_ = c;
    Invalidate();
}
void CControlUI::SetBorderSize(int size) {
    borderSize_ = size;
    Invalidate();
}
void CControlUI::SetBorderRound(QSize round) {
    borderRound_ = round;
    Invalidate();
}
void CControlUI::SetTextColor(const QColor& c) {
    textColor_ = c;
    Invalidate();
}
void CControlUI::SetDisabledTextColor(const QColor& c) {
    disabledTextColor_ = c;
    Invalidate();
}
// No cache is dropped here: DrawText compares the resolved QFont with the one it cached and
// rebuilds when they differ.
void CControlUI::SetFont(int index) {
    font_ = index;
    Invalidate();
}
void CControlUI::SetTextStyle(unsigned style) {
    textStyle_ = style;
    Invalidate();
}
void CControlUI::SetTextPadding(const QMargins& m) {
    textPadding_ = m;
    Invalidate();
}

void CControlUI::SetPos(const QRect& rect) {
    if (rect == rect_) {
        return;
    }
    // Invalidate uses the current rect_, so it is called on both sides of the assignment: first
    // for the area being left, then for the one being taken. Without the first call the old
    // picture would stay on the window.
    Invalidate();
    rect_ = rect;
    Invalidate();
}

void CControlUI::SetPadding(const QMargins& m) {
    padding_ = m;
    NeedParentUpdate();
}
// Negative widths are ignored and leave the old value, unlike in SetMinWidth, where they become 0.
void CControlUI::SetFixedWidth(int w) {
    if (w < 0 || w == fixedWidth_) {
        return;
    }
    fixedWidth_ = w;
    // A floating control has its size in floatPos_ as well; the two are kept equal.
    if (float_) {
        floatPos_.setWidth(w);
    }
    NeedParentUpdate();
}
void CControlUI::SetFixedHeight(int h) {
    if (h < 0 || h == fixedHeight_) {
        return;
    }
    fixedHeight_ = h;
    if (float_) {
        floatPos_.setHeight(h);
    }
    NeedParentUpdate();
}
// Limits are clamped at zero, so -5 is stored as 0.
void CControlUI::SetMinWidth(int w) {
    minWidth_ = std::max(0, w);
    NeedParentUpdate();
}
void CControlUI::SetMaxWidth(int w) {
    maxWidth_ = std::max(0, w);
    NeedParentUpdate();
}
void CControlUI::SetMinHeight(int h) {
    minHeight_ = std::max(0, h);
    NeedParentUpdate();
}
void CControlUI::SetMaxHeight(int h) {
    maxHeight_ = std::max(0, h);
    NeedParentUpdate();
}
void CControlUI::SetFloat(bool on) {
    if (on == float_) {
        return;
    }
    float_ = on;
    // A null floatPos_ (width and height both 0) means no place was given yet. One set earlier is
    // kept, and without a parent there is nothing to be relative to.
    if (on && floatPos_.isNull() && parent_) {
        // Keep where the flow put it.
        floatPos_ = rect_.translated(-parent_->GetPos().topLeft());
        fixedWidth_ = rect_.width();
        fixedHeight_ = rect_.height();
    }
    NeedParentUpdate();
}
// The size goes into the fixed width and height too, so that EstimateSize reports the same size as
// the floating rectangle.
void CControlUI::SetFloatPos(const QRect& relative) {
    floatPos_ = relative;
    fixedWidth_ = relative.width();
    fixedHeight_ = relative.height();
    NeedParentUpdate();
}

// The base class has no content to measure: it answers with the fixed size, and a side left at 0
// asks for a share of the space.
QSize CControlUI::EstimateSize(QSize /*available*/) {
    return QSize(fixedWidth_, fixedHeight_);
}

void CControlUI::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    // Visibility is the product of two flags. The old result is kept because flipping visible_
    // changes nothing on screen while internVisible_ is false, and then no layout is requested.
    const bool was = IsVisible();
    visible_ = visible;
    // Checked after visible_ is stored, so a control that has just been hidden gives the keyboard
    // focus back.
    if (!IsVisible() && focused_ && manager_) {
        manager_->SetFocus(nullptr);
    }
    if (was != IsVisible()) {
        NeedParentUpdate();
    }
}

// Keeps visible_ untouched, so a control that hid itself stays hidden when its tab or parent is
// shown again.
void CControlUI::SetInternVisible(bool visible) {
    internVisible_ = visible;
    if (!visible && focused_ && manager_) {
        manager_->SetFocus(nullptr);
    }
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    // Drops the hover and press state, so that a control enabled again later does not come back
    // looking pressed.
    if (!enabled) {
        hot_ = false;
        pushed_ = false;
    }
    Invalidate();
}

void CControlUI::SetFocus() {
    if (manager_) {
        manager_->SetFocus(this);
    }
}

// Walks up from the control itself; one hidden ancestor is enough for false.
bool CControlUI::IsReallyVisible() const {
    for (const CControlUI* c = this; c; c = c->parent_) {
        if (!c->IsVisible()) {
            return false;
        }
    }
    return true;
}

bool CControlUI::IsReallyEnabled() const {
    for (const CControlUI* c = this; c; c = c->parent_) {
        if (!c->enabled_) {
            return false;
        }
    }
    return true;
}

// With no children here, the callback's answer is the result; false tells the caller to stop the
// walk.
bool CControlUI::Visit(const std::function<bool(CControlUI*)>& fn) {
    return fn(this);
}

// Returning null for a control with the mouse disabled lets the search go on to whatever else lies
// at the point.
CControlUI* CControlUI::FindControlAt(const QPoint& pt) {
    if (!IsVisible() || !mouseEnabled_ || !rect_.contains(pt)) {
        return nullptr;
    }
    return this;
}

// Works in two steps: first the control's own focus and hover state, then the forwarding. Focus
// events return at once and hover events match nothing in the second switch, so neither reaches
// the parent.
void CControlUI::DoEvent(TEventUI& event) {
    switch (event.type) {
        case UIEvent::SetFocus:
            focused_ = true;
            Invalidate();
            return;
        case UIEvent::KillFocus:
            focused_ = false;
            Invalidate();
            return;
        case UIEvent::MouseEnter:
            hot_ = true;
            Invalidate();
            break;
        case UIEvent::MouseLeave:
            hot_ = false;
            Invalidate();
            break;
        default:
            break;
    }
    // Events a control does not use go to its parent: a press on a label inside a list item
    // selects the item, the wheel over an item scrolls the list.
    switch (event.type) {
        case UIEvent::ButtonDown:
        case UIEvent::ButtonUp:
        case UIEvent::DblClick:
        case UIEvent::RButtonDown:
        case UIEvent::ScrollWheel:
        case UIEvent::KeyDown:
            // The parent's DoEvent is virtual and may use the event; if it ends in this base
            // version, the event climbs on until a control has no parent.
            if (parent_) {
                parent_->DoEvent(event);
            }
            break;
        default:
            break;
    }
}

// Does no action of its own and only reports whether a click would count, taking all ancestors
// into account.
bool CControlUI::Activate() {
    return IsReallyVisible() && IsReallyEnabled();
}

// A hidden or empty control asks for nothing, so a caller that needs its old area repainted must
// call this before hiding or shrinking it.
void CControlUI::Invalidate() {
    if (manager_ && IsVisible() && !rect_.isEmpty()) {
        manager_->Invalidate(rect_);
    }
}

void CControlUI::NeedUpdate() {
    if (manager_) {
        manager_->NeedUpdate();
    }
}

void CControlUI::NeedParentUpdate() {
    if (manager_) {
        manager_->NeedUpdate();
    }
}

// Layers go from back to front: colour, background picture, foreground picture, text, border.
// Changing the order would let a later layer cover an earlier one.
void CControlUI::DoPaint(QPainter& painter, const QRect& dirty) {
    if (!rect_.intersects(dirty)) {
        return;
    }
    PaintBkColor(painter);
    if (borderRound_.width() > 0 && borderRound_.height() > 0 &&
        (!bkImage_.isEmpty() || !foreImage_.isEmpty())) {
        // Pictures follow the round corners too.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect_), borderRound_.width(), borderRound_.height());
        // The rounded clip is meant for the pictures alone; restore removes it before the text and
        // border are drawn. The colour fill needs no clip, as FillBackground rounds its own
        // corners.
        painter.save();
        painter.setClipPath(path, Qt::IntersectClip);
        PaintBkImage(painter);
        PaintStatusImage(painter);
        painter.restore();
    } else {
        PaintBkImage(painter);
        PaintStatusImage(painter);
    }
    PaintText(painter);
    PaintBorder(painter);
}

// An invalid or fully transparent first colour means no fill at all, even when color2 is valid.
void CControlUI::FillBackground(QPainter& painter, const QColor& color, const QColor& color2) {
    if (!color.isValid() || color.alpha() == 0) {
        return;
    }
    if (borderRound_.width() > 0 && borderRound_.height() > 0) {
        DrawRoundRectCached(painter, rect_, QRectF(rect_), borderRound_.width(),
                            borderRound_.height(), color, color2);
    } else if (color2.isValid()) {
        // Both points share the same x, so the gradient runs straight down.
        QLinearGradient g(rect_.topLeft(), rect_.bottomLeft());
        g.setColorAt(0, color);
        g.setColorAt(1, color2);
        painter.fillRect(rect_, QBrush(g));
    } else {
        painter.fillRect(rect_, color);
    }
}

void CControlUI::PaintBkColor(QPainter& painter) {
    FillBackground(painter, bkColor_, bkColor2_);
}

void CControlUI::PaintBkImage(QPainter& painter) {
    if (!bkImage_.isEmpty()) {
        DrawImage(painter, bkImage_);
    }
}

// Unset pictures are listed as empty strings. Nothing goes into the second list because the base
// look does not change with hover or press.
void CControlUI::ListPictures(QStringList& now, QStringList& /*later*/) const {
    now << bkImage_ << foreImage_;
}

void CControlUI::PaintStatusImage(QPainter& painter) {
    if (!foreImage_.isEmpty()) {
        DrawImage(painter, foreImage_);
    }
}

// A disabled ancestor greys the text too. With no valid text colour set, a dark grey is used.
QColor CControlUI::EffectiveTextColor() const {
    if (!IsReallyEnabled() && disabledTextColor_.isValid()) {
        return disabledTextColor_;
    }
    return textColor_.isValid() ? textColor_ : QColor(0x33, 0x33, 0x33);
}

void CControlUI::PaintText(QPainter& painter) {
    if (text_.isEmpty()) {
        return;
    }
    DrawText(painter, rect_.marginsRemoved(textPadding_), text_, EffectiveTextColor(), font_,
             textStyle_);
}

// Chooses between three ways: the control's own marked-up text uses the parsed runs_, other
// marked-up text is parsed on each call, and plain text goes to the line or box cache. Each cache
// has a single slot, so a control that draws two different texts in turn rebuilds it each time.
void CControlUI::DrawText(QPainter& painter, const QRect& rect, const QString& text,
                          const QColor& color, int font, unsigned style) {
    if (!manager_ || rect.isEmpty()) {
        return;
    }
    if (text == text_ && !runsPlain_) {
        formattedCache_.Draw(painter, rect, runs_, manager_->TextResourcesFor(font), color, style,
                             font);
        return;
    }
    if (text != text_ && showHtml_ && (text.contains(u'{') || text.contains(u'<'))) {
        DrawFormattedText(painter, rect, ParseFormattedText(text), manager_->TextResourcesFor(font),
                          color, style);
        return;
    }
    // Centre wins when both centre and right are set; with neither, text goes left. The vertical
    // flags work likewise, with top as the default.
    int flags = 0;
    flags |= (style & textstyle::kCenter)  ? Qt::AlignHCenter
             : (style & textstyle::kRight) ? Qt::AlignRight
                                           : Qt::AlignLeft;
    flags |= (style & textstyle::kVCenter)  ? Qt::AlignVCenter
             : (style & textstyle::kBottom) ? Qt::AlignBottom
                                            : Qt::AlignTop;
    // kSingleLine overrides kWordBreak, so wrapping needs the first cleared as well as the second
    // set.
    if ((style & textstyle::kWordBreak) && !(style & textstyle::kSingleLine)) {
        flags |= Qt::TextWordWrap;
    }
    const QFont qfont = manager_->GetFont(font);
    const bool oneLine = !(flags & Qt::TextWordWrap) && !text.contains(u'\n');
    if (oneLine) {
        // Shaping text is the dearest part of painting; keep the shaped line.
        if (!textCache_) {
            textCache_ = std::make_unique<StaticTextCache>();
        }
        StaticTextCache& cache = *textCache_;
        if (cache.text != text || cache.font != qfont) {
            cache.text = text;
            cache.font = qfont;
            cache.staticText.setText(text);
            cache.staticText.setTextFormat(Qt::PlainText);
            cache.staticText.setPerformanceHint(QStaticText::AggressiveCaching);
            // Comes after the setters, which discard an earlier layout, and before size(), which
            // would otherwise measure with another font.
            cache.staticText.prepare(QTransform(), qfont);
            // The ink may reach above and below the line and past its ends (accents,
            // italics): the baseline lies somewhere in the line.
            const QSizeF line = cache.staticText.size();
            const QRectF glyphs = QFontMetricsF(qfont).boundingRect(text);
            cache.ink = QRectF(QPointF(0, 0), line)
                            .united(glyphs)
                            .united(glyphs.translated(0, line.height()))
                            .adjusted(-2, -2, 2, 2);
            // A new text or font makes the earlier answer about copying and the drawn picture
            // stale.
            cache.copies = -1;
            cache.picture.Clear();
        }
        const QSizeF size = cache.staticText.size();
        // Half a pixel of rounding is forgiven: in a width of 80 a line of 80.4 is drawn here, one
        // of 80.6 falls through to the box path below. The shaped line is kept, so the next paint
        // can repeat this test cheaply.
        if (size.width() <= rect.width() + 0.5) {
            qreal x = rect.left();
            if (flags & Qt::AlignHCenter) {
                // With left 10, width 100 and a line of 40, x becomes 10 + 30 = 40.
                x += (rect.width() - size.width()) / 2;
            } else if (flags & Qt::AlignRight) {
                x += rect.width() - size.width();
            }
            qreal y = rect.top();
            if (flags & Qt::AlignVCenter) {
                y += (rect.height() - size.height()) / 2;
            } else if (flags & Qt::AlignBottom) {
                y += rect.height() - size.height();
            }
            const QPointF at(x, y);
            // Captures locals by reference, so it may only run during this call. The font must be
            // the prepared one, or Qt lays the static text out again.
            auto paint = [&](QPainter& p) {
                p.setFont(qfont);
                p.setPen(color);
                p.drawStaticText(at, cache.staticText);
            };
            // Blending glyph by glyph costs more than copying the finished line; whether a
            // copy looks the same is asked only when the line is painted a second time.
            auto draw = [&]() {
                if (cache.copies == 0) {
                    paint(painter);
                    return;
                }
                // The colour is the key because it is not part of the cached text; the answer
                // about copying depends on text and font alone and is remembered in copies.
                cache.picture.Draw(painter, cache.ink.translated(at), color.rgba(), paint, [&] {
                    cache.copies = TextCopiesExactly(cache.text, cache.font) ? 1 : 0;
                    return cache.copies == 1;
                });
            };
            // Clipping costs a save and restore, so it is done only for a line taller than its
            // rectangle.
            if (size.height() > rect.height()) {
                painter.save();
                painter.setClipRect(rect, Qt::IntersectClip);
                draw();
                painter.restore();
            } else {
                draw();
            }
            return;
        }
    }
    if (!boxText_) {
        boxText_ = std::make_unique<BoxTextCache>();
    }
    BoxTextCache& box = *boxText_;
    const bool elide = style & textstyle::kEndEllipsis;
    // The width decides where the ellipsis falls, so it belongs to the comparison. Height and
    // colour do not change the shown text and are left to the picture's key.
    if (box.text != text || box.font != qfont || box.width != rect.width() || box.elide != elide) {
        const QFontMetrics fm(qfont);
        box.text = text;
        box.font = qfont;
        box.width = rect.width();
        box.elide = elide;
        box.shown = elide ? fm.elidedText(text, Qt::ElideRight, rect.width()) : text;
        // Qt keeps the text inside the rectangle once it does not fit; the ink of text that
        // fits may still stick out a little.
        box.margin = std::max(2, fm.height() / 2);
        box.copies = -1;
        box.picture.Clear();
    }
    auto paint = [&](QPainter& p) {
        p.setFont(qfont);
        p.setPen(color);
        p.drawText(rect, flags, box.shown);
    };
    if (box.copies == 0) {
        paint(painter);
        return;
    }
    // Holds what can change the pixels without resetting the box above. The position is left out
    // and travels in the target rectangle instead.
    const size_t key = qHashMulti(0, color.rgba(), flags, rect.width(), rect.height());
    const int m = box.margin;
    box.picture.Draw(painter, QRectF(rect).adjusted(-m, -m, m, m), key, paint, [&] {
        box.copies = TextCopiesExactly(box.shown, box.font) ? 1 : 0;
        return box.copies == 1;
    });
}

void CControlUI::PaintBorder(QPainter& painter) {
    QColor color = borderColor_;
    // The focus colour replaces the normal one only when it is set; otherwise focus does not
    // change the border.
    if (focused_ && focusBorderColor_.isValid()) {
        color = focusBorderColor_;
    }
    if (borderSize_ <= 0 || !color.isValid()) {
        return;
    }
    // A pen is centred on its path, so the rectangle shrinks by half the width to keep the stroke
    // inside. For size 2, a control of 100 by 50 gets a path of 98 by 48 starting 1 in.
    const qreal half = borderSize_ / 2.0;
    const QRectF r = QRectF(rect_).adjusted(half, half, -half, -half);
    if (borderRound_.width() > 0) {
        DrawRoundRectCached(painter, rect_, r, borderRound_.width(), borderRound_.height(),
                            QColor(), QColor(), color, borderSize_);
        return;
    }
    painter.save();
    QPen pen(color, borderSize_);
    // Keeps the corners square; Qt's default join would bevel them.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

// A null `rect` stands for the whole control. A detached control draws nothing, as the manager
// does the drawing.
bool CControlUI::DrawImage(QPainter& painter, const QString& desc, const QRect& rect) {
    if (!manager_) {
        return false;
    }
    return manager_->DrawImage(painter, rect.isNull() ? rect_ : rect, desc);
}

namespace {
// Both bits are cleared first, so "left" and any unknown word end up as left alignment and
// repeated calls do not pile up.
unsigned AlignStyle(unsigned style, const QString& v) {
    style &= ~(textstyle::kCenter | textstyle::kRight);
    if (v == u"center") {
        style |= textstyle::kCenter;
    } else if (v == u"right") {
        style |= textstyle::kRight;
    }
    return style;
}
unsigned VAlignStyle(unsigned style, const QString& v) {
    style &= ~(textstyle::kVCenter | textstyle::kBottom);
    if (v == u"vcenter" || v == u"center") {
        style |= textstyle::kVCenter;
    } else if (v == u"bottom") {
        style |= textstyle::kBottom;
    }
    return style;
}
unsigned FlagStyle(unsigned style, unsigned flag, bool on) {
    return on ? (style | flag) : (style & ~flag);
}
}  // namespace

// Names are compared exactly, including case. Derived classes can override this and pass on the
// names they do not know.
void CControlUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"name") {
        SetName(value);
    } else if (name == u"text") {
        SetText(value);
    } else if (name == u"tooltip") {
        SetToolTip(value);
    } else if (name == u"userdata") {
        SetUserData(value);
    } else if (name == u"pos") {
        bool ok = false;
        const QRect r = ParseRect(value, &ok);
        // A value that does not parse leaves the former place and size as they were.
        if (ok) {
            floatPos_ = r;
            fixedWidth_ = r.width();
            fixedHeight_ = r.height();
            NeedParentUpdate();
        }
    } else if (name == u"float") {
        // Sets the flag directly, since SetFloat could fill floatPos_ from the current rectangle;
        // here the place is meant to come from "pos".
        float_ = ParseBool(value);
        NeedParentUpdate();
    } else if (name == u"padding") {
        SetPadding(ParseMargins(value));
    } else if (name == u"width") {
        SetFixedWidth(ParseLayoutInt(value));
    } else if (name == u"height") {
        SetFixedHeight(ParseLayoutInt(value));
    } else if (name == u"minwidth") {
        SetMinWidth(ParseLayoutInt(value));
    } else if (name == u"maxwidth") {
        SetMaxWidth(ParseLayoutInt(value));
    } else if (name == u"minheight") {
        SetMinHeight(ParseLayoutInt(value));
    } else if (name == u"maxheight") {
        SetMaxHeight(ParseLayoutInt(value));
    } else if (name == u"visible") {
        SetVisible(ParseBool(value));
    } else if (name == u"enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == u"mouse") {
        SetMouseEnabled(ParseBool(value));
    } else if (name == u"keyboard") {
        SetKeyboardEnabled(ParseBool(value));
    } else if (name == u"bkcolor") {
        SetBkColor(ParseColor(value));
    } else if (name == u"bkcolor2") {
        SetBkColor2(ParseColor(value));
    } else if (name == u"bkimage") {
        SetBkImage(value);
    } else if (name == u"foreimage") {
        SetForeImage(value);
    } else if (name == u"bordercolor") {
        SetBorderColor(ParseColor(value));
    } else if (name == u"focusbordercolor") {
        focusBorderColor_ = ParseColor(value);
    } else if (name == u"bordersize") {
        SetBorderSize(ParseLayoutInt(value));
    } else if (name == u"borderround") {
        SetBorderRound(ParseSize(value));
    } else if (name == u"textcolor") {
        SetTextColor(ParseColor(value));
    } else if (name == u"disabledtextcolor") {
        SetDisabledTextColor(ParseColor(value));
    } else if (name == u"font") {
        SetFont(value.toInt());
    } else if (name == u"textpadding") {
        SetTextPadding(ParseMargins(value));
    } else if (name == u"align") {
        SetTextStyle(AlignStyle(textStyle_, value));
    } else if (name == u"valign") {
        SetTextStyle(VAlignStyle(textStyle_, value));
    } else if (name == u"wordbreak" || name == u"multiline") {
        // Both bits move in opposite directions: the default style has kSingleLine set, and
        // DrawText would not wrap while it stays. "true" sets kWordBreak and clears kSingleLine,
        // "false" does the reverse.
        SetTextStyle(FlagStyle(FlagStyle(textStyle_, textstyle::kWordBreak, ParseBool(value)),
                               textstyle::kSingleLine, !ParseBool(value)));
    } else if (name == u"endellipsis") {
        SetTextStyle(FlagStyle(textStyle_, textstyle::kEndEllipsis, ParseBool(value)));
    } else if (name == u"textstyle") {
        // Replaces the whole style, so "align" or "valign" must come after it to have effect. Text
        // that is not a decimal number gives 0.
        SetTextStyle(value.toUInt());
    } else if (name == u"showhtml") {
        SetShowHtml(ParseBool(value));
    }
}

void CControlUI::ApplyAttributeList(const QString& list) {
    // Pairs are applied one after another through the virtual SetAttribute, so a later one can
    // override what an earlier one set.
    for (const auto& [k, v] : ParseAttributeList(list)) {
        SetAttribute(k, v);
    }
}

}  // namespace vobi
