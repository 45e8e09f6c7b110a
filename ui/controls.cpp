/*
 * Turns layout attributes and input events into state flags, colours and picture names, which the
 * paint methods then read to choose what to draw. Attribute names a class does not know go up the
 * class chain until CControlUI gets them. ListPictures sorts the same picture names by whether the
 * current state needs them now or later. Edits, rich edits and hosted widgets lay a real Qt widget
 * over their rectangle; it needs a manager with a host widget, so it is made late. Their setters
 * for place and visibility call the base class first and then bring the widget in line.
 * Notifications go out through the manager, and a handler may delete the control that sent them.
 */
#include "ui/controls.h"

#include "ui/container.h"
#include "ui/paint_cache.h"
#include "ui/paint_manager.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextEdit>

namespace vobi {

// ---------------------------------------------------------------- CLabelUI

QSize CLabelUI::EstimateSize(QSize available) {
    // A fixed width wins over the text, and without a manager there are no fonts to measure with.
    if (!autoWidth_ || !manager_ || fixedWidth_ > 0) {
        return CControlUI::EstimateSize(available);
    }
    int w = 0;
    if (runsPlain_) {
        w = QFontMetrics(manager_->GetFont(font_)).horizontalAdvance(text_);
    } else {
        w = MeasureFormattedText(runs_, manager_->TextResourcesFor(font_), 0, false).width();
    }
    // The sum leaves one spare pixel: a text 40 wide with 6 of padding on both sides gives 40 + 6
    // + 6 + 1 = 53.
    return QSize(w + textPadding_.left() + textPadding_.right() + 1, fixedHeight_);
}

void CLabelUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"autocalcwidth") {
        autoWidth_ = ParseBool(value);
        // The estimate depends on this switch, so the parent has to lay out its children again.
        NeedParentUpdate();
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

CTextUI::CTextUI() {
    textStyle_ = textstyle::kWordBreak;
}

// ---------------------------------------------------------------- CButtonUI

CButtonUI::CButtonUI() {
    textStyle_ = textstyle::kCenter | textstyle::kVCenter | textstyle::kSingleLine;
}

void CButtonUI::SetNormalImage(const QString& desc) {
    normalImage_ = desc;
    Invalidate();
}
void CButtonUI::SetHotImage(const QString& desc) {
    hotImage_ = desc;
    Invalidate();
}
void CButtonUI::SetPushedImage(const QString& desc) {
    pushedImage_ = desc;
    Invalidate();
}
void CButtonUI::SetDisabledImage(const QString& desc) {
    disabledImage_ = desc;
    Invalidate();
}

bool CButtonUI::Activate() {
    // When the base class refuses, no "click" goes out and the caller learns it from the false.
    if (!CControlUI::Activate()) {
        return false;
    }
    if (manager_) {
        // The handler may delete this button, so no member is touched after the notification.
        manager_->SendNotify(this, QStringLiteral("click"));
    }
    return true;
}

void CButtonUI::DoEvent(TEventUI& event) {
    // A disabled button leaves every event to the base class, so it can neither be pushed nor
    // activated here.
    if (!IsReallyEnabled()) {
        CControlUI::DoEvent(event);
        return;
    }
    switch (event.type) {
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
            // A double click counts as a press too, so the release that follows it can activate
            // the button once more.
            pushed_ = true;
            Invalidate();
            return;
        case UIEvent::MouseMove:
            // Leaving the button with the mouse down does not clear pushed_; where the button is
            // released decides alone.
            if (pushed_) {
                Invalidate();
            }
            return;
        case UIEvent::ButtonUp: {
            // The flag is read, cleared and repainted before Activate, because the click handler
            // may delete the button. A release without an earlier press here, or outside the
            // rectangle, only resets the look.
            const bool wasPushed = pushed_;
            pushed_ = false;
            Invalidate();
            if (wasPushed && rect_.contains(event.ptMouse)) {
                Activate();
            }
            return;
        }
        case UIEvent::KeyDown:
            // A key activates at once, without passing through the pushed state.
            if (event.key == Qt::Key_Space || event.key == Qt::Key_Return) {
                Activate();
                return;
            }
            break;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}

void CButtonUI::PaintBkColor(QPainter& painter) {
    // The first state with a valid colour wins: disabled, then pushed, then hot. A pushed button
    // without a pushed colour falls back to the hot one, and at last to bkColor_.
    QColor c = bkColor_;
    if (!IsReallyEnabled() && disabledBkColor_.isValid()) {
        c = disabledBkColor_;
    } else if (pushed_ && pushedBkColor_.isValid()) {
        c = pushedBkColor_;
    } else if ((hot_ || pushed_) && hotBkColor_.isValid()) {
        c = hotBkColor_;
    }
    // The second background colour goes along only when the chosen colour equals bkColor_; a
    // differing state colour is filled without it.
    FillBackground(painter, c, c == bkColor_ ? bkColor2_ : QColor());
}

// Follows the choices of PaintStatusImage. An enabled button needs normalImage_ now and
// disabledImage_ later; a disabled one swaps them, unless it has no disabled picture and still
// draws the normal one. Names may be empty, as they are not filtered here.
void CButtonUI::ListPictures(QStringList& now, QStringList& later) const {
    CLabelUI::ListPictures(now, later);
    (IsReallyEnabled() || disabledImage_.isEmpty() ? now : later) << normalImage_;
    (IsReallyEnabled() ? later : now) << disabledImage_;
    (focused_ ? now : later) << focusedImage_;
    later << hotImage_ << pushedImage_ << hotForeImage_;
}

void CButtonUI::PaintStatusImage(QPainter& painter) {
    QString img;
    if (!IsReallyEnabled()) {
        img = !disabledImage_.isEmpty() ? disabledImage_ : normalImage_;
        // Without a disabled picture the normal one is drawn at 45% opacity. Clearing img
        // afterwards keeps the common draw below from painting it again at full strength.
        if (disabledImage_.isEmpty() && !img.isEmpty()) {
            painter.save();
            painter.setOpacity(0.45);
            DrawImage(painter, img);
            painter.restore();
            img.clear();
        }
    } else if (pushed_ && !pushedImage_.isEmpty()) {
        // A missing picture falls through to the next state: pushed, hot, focused, normal. So a
        // pushed button with only a hot picture shows the hot one.
        img = pushedImage_;
    } else if ((hot_ || pushed_) && !hotImage_.isEmpty()) {
        img = hotImage_;
    } else if (focused_ && !focusedImage_.isEmpty()) {
        img = focusedImage_;
    } else {
        img = normalImage_;
    }
    if (!img.isEmpty()) {
        DrawImage(painter, img);
    }
    // The hot foreground replaces foreImage_ instead of lying over it; a button without one keeps
    // foreImage_ in the hot state as well.
    if ((hot_ || pushed_) && !hotForeImage_.isEmpty()) {
        DrawImage(painter, hotForeImage_);
    } else if (!foreImage_.isEmpty()) {
        DrawImage(painter, foreImage_);
    }
}

void CButtonUI::PaintText(QPainter& painter) {
    if (text_.isEmpty()) {
        return;
    }
    QColor color = EffectiveTextColor();
    // The pushed and hot colours apply to an enabled button only; a disabled one keeps what
    // EffectiveTextColor gives.
    if (IsReallyEnabled()) {
        if (pushed_ && pushedTextColor_.isValid()) {
            color = pushedTextColor_;
        } else if ((hot_ || pushed_) && hotTextColor_.isValid()) {
            color = hotTextColor_;
        }
    }
    QRect r = rect_.marginsRemoved(textPadding_);
    if (pushed_) {
        r.translate(0, 1);  // the press shows
    }
    DrawText(painter, r, text_, color, font_, textStyle_);
}

void CButtonUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"normalimage") {
        SetNormalImage(value);
    } else if (name == u"hotimage") {
        SetHotImage(value);
    } else if (name == u"pushedimage") {
        SetPushedImage(value);
    } else if (name == u"focusedimage") {
        focusedImage_ = value;
    } else if (name == u"disabledimage") {
        SetDisabledImage(value);
    } else if (name == u"hotforeimage") {
        hotForeImage_ = value;
    } else if (name == u"hotbkcolor") {
        hotBkColor_ = ParseColor(value);
    } else if (name == u"pushedbkcolor") {
        pushedBkColor_ = ParseColor(value);
    } else if (name == u"disabledbkcolor") {
        disabledBkColor_ = ParseColor(value);
    } else if (name == u"hottextcolor") {
        hotTextColor_ = ParseColor(value);
    } else if (name == u"pushedtextcolor") {
        pushedTextColor_ = ParseColor(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- COptionUI

COptionUI::~COptionUI() = default;

void COptionUI::Selected(bool selected, bool notify) {
    // Setting the state it already has does nothing and reports nothing, so a second click on a
    // chosen radio button stays silent.
    if (selected == selected_) {
        return;
    }
    // The flag is set before the others are visited. With A selected in a group, selecting B marks
    // B, then calls A.Selected(false), which starts no visit of its own because it is unselecting.
    // A sends nothing as it has a group, and B sends the single "selectchanged".
    selected_ = selected;
    Invalidate();
    // Without a manager and a root there is no tree to search, so the other options of the group
    // keep their state.
    if (selected && !group_.isEmpty() && manager_ && manager_->GetRoot()) {
        manager_->GetRoot()->Visit([&](CControlUI* c) {
            auto* o = dynamic_cast<COptionUI*>(c);
            if (o && o != this && o->group_ == group_ && o->selected_) {
                o->Selected(false, notify);
            }
            return true;
        });
    }
    // In a group only the newly selected option reports; a check box reports both ways.
    if (notify && manager_ && (selected || group_.isEmpty())) {
        manager_->SendNotify(this, QStringLiteral("selectchanged"));
    }
}

bool COptionUI::Activate() {
    // Calls CControlUI directly and not CButtonUI, since "click" is sent below, where the check
    // that the option still exists can follow it.
    if (!CControlUI::Activate()) {
        return false;
    }
    // The manager is held in a local variable because manager_ cannot be read once a click handler
    // has deleted this option.
    CPaintManagerUI* manager = manager_;
    if (manager) {
        manager->SendNotify(this, QStringLiteral("click"));
        if (!manager->IsAlive(this)) {
            // The click was delivered, so the answer is true even though the option is gone;
            // nothing of it may be used from here on.
            return true;
        }
    }
    // A check box flips its state, while a radio button can only be switched on by a click;
    // another option of its group switches it off.
    Selected(group_.isEmpty() ? !selected_ : true);
    return true;
}

void COptionUI::PaintBkColor(QPainter& painter) {
    // The selected colour goes before the disabled, pushed and hot colours of the button.
    if (selected_ && selectedBkColor_.isValid()) {
        FillBackground(painter, selectedBkColor_);
        return;
    }
    CButtonUI::PaintBkColor(painter);
}

void COptionUI::ListPictures(QStringList& now, QStringList& later) const {
    // With a selected picture in use, PaintStatusImage skips the button's status pictures. What
    // the button would want now is therefore gathered apart and handed on as later.
    if (selected_ && !selectedImage_.isEmpty()) {
        now << selectedImage_ << selectedForeImage_;
        later << selectedHotImage_;
        QStringList unselected;
        CButtonUI::ListPictures(unselected, later);
        later << unselected;
    } else {
        CButtonUI::ListPictures(now, later);
        later << selectedImage_ << selectedHotImage_ << selectedForeImage_;
    }
}

void COptionUI::PaintStatusImage(QPainter& painter) {
    // Without selectedImage_ a selected option is painted like a plain button, and
    // selectedForeImage_ is not drawn either.
    if (selected_ && !selectedImage_.isEmpty()) {
        if (!IsReallyEnabled()) {
            // The save and restore pair limits the 45% opacity to this picture, so
            // selectedForeImage_ below is drawn at full strength.
            painter.save();
            painter.setOpacity(0.45);
            DrawImage(painter, selectedImage_);
            painter.restore();
        } else if ((hot_ || pushed_) && !selectedHotImage_.isEmpty()) {
            DrawImage(painter, selectedHotImage_);
        } else {
            DrawImage(painter, selectedImage_);
        }
        if (!selectedForeImage_.isEmpty()) {
            DrawImage(painter, selectedForeImage_);
        }
        return;
    }
    CButtonUI::PaintStatusImage(painter);
}

void COptionUI::PaintText(QPainter& painter) {
    // The selected colour replaces the hot and pushed colours, and the text does not move down by
    // a pixel while pressed.
    if (selected_ && selectedTextColor_.isValid() && IsReallyEnabled() && !text_.isEmpty()) {
        DrawText(painter, rect_.marginsRemoved(textPadding_), text_, selectedTextColor_, font_,
                 textStyle_);
        return;
    }
    CButtonUI::PaintText(painter);
}

void COptionUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"group") {
        SetGroup(value);
    } else if (name == u"selected") {
        // A selection from the layout is silent. "group" has to be set before it: with an empty
        // group the option counts as a check box and leaves the others alone.
        Selected(ParseBool(value), false);
    } else if (name == u"selectedimage") {
        SetSelectedImage(value);
    } else if (name == u"selectedhotimage") {
        selectedHotImage_ = value;
    } else if (name == u"selectedforeimage") {
        selectedForeImage_ = value;
    } else if (name == u"selectedbkcolor") {
        selectedBkColor_ = ParseColor(value);
    } else if (name == u"selectedtextcolor") {
        selectedTextColor_ = ParseColor(value);
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- CProgressUI

void CProgressUI::SetMinValue(int v) {
    // Limits and value are stored as given and may be set in any order; only painting clamps the
    // value. GetValue can therefore return a number outside the range.
    min_ = v;
    Invalidate();
}
void CProgressUI::SetMaxValue(int v) {
    max_ = v;
    Invalidate();
}
void CProgressUI::SetValue(int v) {
    value_ = v;
    Invalidate();
}

void CProgressUI::PaintStatusImage(QPainter& painter) {
    // An empty or reversed range paints nothing. This also keeps the divisions below from dividing
    // by zero, and std::clamp needs its lower limit not above the upper one.
    if (max_ <= min_) {
        return;
    }
    const int v = std::clamp(value_, min_, max_);
    QRect r = rect_;
    if (horizontal_) {
        // Integer division rounds down: width 200, range 0 to 100 and value 25 give 200 * 25 / 100
        // = 50 pixels.
        r.setWidth(rect_.width() * (v - min_) / (max_ - min_));
    } else {
        const int h = rect_.height() * (v - min_) / (max_ - min_);
        // A vertical bar grows from the bottom. QRect::bottom() is the last row inside, hence the
        // + 1: with rows 0 to 99 and h = 30 the top is 99 + 1 - 30 = 70, so rows 70 to 99 are
        // filled.
        r.setTop(rect_.bottom() + 1 - h);
    }
    // At the minimum value the filled part has no size.
    if (r.isEmpty()) {
        return;
    }
    if (!foreImage_.isEmpty()) {
        // The picture is cut, not squeezed: the filled part shows its own part of it.
        painter.save();
        // Intersecting keeps a clip the painter already has, so the bar cannot draw outside it.
        painter.setClipRect(r, Qt::IntersectClip);
        DrawImage(painter, foreImage_);
        painter.restore();
        return;
    }
    const QColor c = foreColor_.isValid() ? foreColor_ : QColor(0x4C, 0xAF, 0x50);
    // One radius serves both directions, taken from the width of borderRound_; a negative width
    // counts as square corners.
    const qreal round = borderRound_.width() > 0 ? borderRound_.width() : 0;
    DrawRoundRectCached(painter, r, QRectF(r), round, round, c);
}

void CProgressUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"min") {
        SetMinValue(value.toInt());
    } else if (name == u"max") {
        SetMaxValue(value.toInt());
    } else if (name == u"value") {
        SetValue(value.toInt());
    } else if (name == u"hor") {
        horizontal_ = ParseBool(value);
    } else if (name == u"forecolor") {
        foreColor_ = ParseColor(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- CEditUI

namespace {

// Watches a native edit box for the end of editing.
class FocusWatcher : public QObject {
public:
    // The parent owns the watcher, so it goes with the edit box if nobody deletes it sooner.
    explicit FocusWatcher(std::function<void()> onFocusOut, QObject* parent)
        : QObject(parent), onFocusOut_(std::move(onFocusOut)) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(e);
            // A popup of the input method or the edit's own menu keeps editing alive.
            if (fe->reason() != Qt::PopupFocusReason) {
                // The call may delete this watcher: nothing of it is used afterwards.
                const std::function<void()> callback = onFocusOut_;
                // The local copy keeps the function object alive while it runs, even if the call
                // deletes the watcher and onFocusOut_ with it.
                callback();
                // False lets the event through, so the edit box still handles its own loss of
                // focus.
                return false;
            }
        }
        return QObject::eventFilter(obj, e);
    }

private:
    std::function<void()> onFocusOut_;
};

}  // namespace

CEditUI::CEditUI() {
    textStyle_ = textstyle::kVCenter | textstyle::kSingleLine;
    textPadding_ = QMargins(6, 0, 6, 0);
}

CEditUI::~CEditUI() {
    QLineEdit* e = edit_;
    // With edit_ cleared first, DestroyNativeEdit returns at once if the teardown leads back to
    // it.
    edit_ = nullptr;
    if (e) {
        delete watcher_.data();  // no focus-out call back into this half-destroyed control
        // The connected lambdas hold a plain pointer to this control, so they are cut before the
        // box is deleted.
        e->disconnect();
        delete e;
    }
}

void CEditUI::SetText(const QString& text) {
    QString t = text;
    // A limit of zero or less means no limit. With maxChar_ at 5, "abcdefg" is stored as "abcde".
    if (maxChar_ > 0 && t.size() > maxChar_) {
        t.truncate(maxChar_);
    }
    runsPlain_ = true;
    text_ = t;
    runs_.clear();
    // Setting an equal text again would move the cursor to the end and drop the selection.
    // QLineEdit::setText does not emit textEdited, so a text set by the program sends no
    // "textchanged".
    if (edit_ && edit_->text() != t) {
        edit_->setText(t);
    }
    Invalidate();
}

void CEditUI::SetPasswordMode(bool on) {
    password_ = on;
    if (edit_) {
        edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    }
    Invalidate();
}

void CEditUI::SetReadOnly(bool on) {
    readOnly_ = on;
    if (edit_) {
        edit_->setReadOnly(on);
    }
}

void CEditUI::SetMaxChar(int n) {
    maxChar_ = n;
    if (edit_) {
        // 32767 is QLineEdit's own default and stands for no limit here.
        edit_->setMaxLength(n > 0 ? n : 32767);
    }
}

void CEditUI::SetSel(int start, int end) {
    // A selection exists only while the native box is open; the request is not kept for later.
    if (!edit_) {
        return;
    }
    const int len = static_cast<int>(edit_->text().size());
    // A negative end, as SetSelAll passes, or one too large means the end of the text. The start
    // is then held between 0 and that end: for 10 characters, SetSel(12, -1) gives an empty
    // selection at 10.
    if (end < 0 || end > len) {
        end = len;
    }
    start = std::clamp(start, 0, end);
    edit_->setSelection(start, end - start);
}

void CEditUI::PlaceNativeEdit() {
    if (!edit_) {
        return;
    }
    // Top and bottom stay clear of the border by one pixel. Left and right are then replaced by
    // the padding less 2, but never less than border + 1: padding 6 and border 1 give max(4, 2) =
    // 4.
    QRect r = rect_.adjusted(borderSize_ + 1, borderSize_ + 1, -borderSize_ - 1, -borderSize_ - 1);
    r.setLeft(rect_.left() + std::max(textPadding_.left() - 2, borderSize_ + 1));
    r.setRight(rect_.right() - std::max(textPadding_.right() - 2, borderSize_ + 1));
    edit_->setGeometry(r);
}

void CEditUI::StartEditing() {
    // The box needs a host widget as its parent, and a disabled or hidden control must not get
    // one.
    if (!manager_ || !manager_->GetHostWidget() || !IsReallyEnabled() || !IsReallyVisible()) {
        return;
    }
    // An open box is kept and only gets the focus again, so calling this twice for one click makes
    // no second box.
    if (!edit_) {
        QWidget* host = manager_->GetHostWidget();
        auto* edit = new QLineEdit(host);
        edit->setObjectName(QStringLiteral("EditWnd"));
        edit->setFrame(false);
        edit->setFont(manager_->GetFont(font_));
        edit->setText(text_);
        edit->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
        edit->setReadOnly(readOnly_);
        edit->setMaxLength(maxChar_ > 0 ? maxChar_ : 32767);
        if (numberOnly_) {
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        }
        QPalette pal = edit->palette();
        QColor bg = nativeBkColor_.isValid() ? nativeBkColor_
                    : bkColor_.isValid()     ? bkColor_
                                             : QColor(Qt::white);
        pal.setColor(QPalette::Base, bg);
        pal.setColor(QPalette::Text, EffectiveTextColor());
        edit->setPalette(pal);
        edit->setAutoFillBackground(true);
        edit->installEventFilter(host);  // the window's key filter sees the keys first
        // textEdited comes only from the user's changes. text_ is updated before the notification,
        // so a handler that reads the control sees the new text. With the box as context object
        // the connection ends when the box is deleted.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& t) {
            text_ = t;
            if (manager_) {
                manager_->SendNotify(this, QStringLiteral("textchanged"));
            }
        });
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [this]() {
            if (manager_) {
                manager_->SendNotify(this, QStringLiteral("return"));
            }
        });
        watcher_ = new FocusWatcher(
            [this]() {
                // While the manager still counts this control as focused, it is told to drop the
                // focus, and the KillFocus case of DoEvent closes the box and reports. If the
                // focus has already moved on, the box is closed directly.
                if (manager_ && manager_->GetFocus() == this) {
                    manager_->SetFocus(nullptr);
                } else {
                    DestroyNativeEdit();
                }
            },
            edit);
        edit->installEventFilter(watcher_);
        // PlaceNativeEdit works on edit_, so it must be set first; placing comes before show() so
        // that the box appears in its final position.
        edit_ = edit;
        manager_->SetNativeEdit(edit);
        PlaceNativeEdit();
        edit->show();
        edit->setCursorPosition(static_cast<int>(text_.size()));
    }
    edit_->setFocus(Qt::MouseFocusReason);
    Invalidate();
}

void CEditUI::DestroyNativeEdit() {
    if (!edit_) {
        return;
    }
    QLineEdit* e = edit_;
    // Hiding the box can take its focus away. With edit_ cleared and the watcher deleted
    // beforehand, that cannot start a second closing from within this one.
    edit_ = nullptr;
    delete watcher_.data();
    // The last text is taken from the box itself, which also brings over a cut made by its maximum
    // length.
    text_ = e->text();
    e->hide();
    e->removeEventFilter(manager_ ? manager_->GetHostWidget() : nullptr);
    e->disconnect();
    // This may run inside the box's own focus-out event, so the box must outlive the current call
    // and is deleted from the event loop.
    e->deleteLater();
    if (manager_ && manager_->GetHostWidget() && e->hasFocus()) {
        manager_->GetHostWidget()->setFocus();
    }
    Invalidate();
}

void CEditUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    PlaceNativeEdit();
}

void CEditUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // Asks IsVisible after the base class has changed its state, rather than trusting the
    // argument. What was typed survives, as closing copies it into text_.
    if (!IsVisible()) {
        DestroyNativeEdit();
    }
}

void CEditUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    if (!IsVisible()) {
        DestroyNativeEdit();
    }
}

void CEditUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!enabled) {
        DestroyNativeEdit();
    }
}

void CEditUI::DoEvent(TEventUI& event) {
    switch (event.type) {
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
            if (IsReallyEnabled()) {
                // StartEditing is called as well so that a click opens the box even when
                // SetFocus() brings no event.
                SetFocus();
                StartEditing();
            }
            return;
        case UIEvent::SetFocus:
            focused_ = true;
            StartEditing();
            Invalidate();
            return;
        case UIEvent::KillFocus:
            focused_ = false;
            // The box is closed before the notification, so a "killfocus" handler finds the final
            // text in the control.
            DestroyNativeEdit();
            if (manager_) {
                manager_->SendNotify(this, QStringLiteral("killfocus"));
            }
            Invalidate();
            return;
        default:
            CControlUI::DoEvent(event);
    }
}

void CEditUI::ListPictures(QStringList& now, QStringList& later) const {
    CLabelUI::ListPictures(now, later);
    (IsReallyEnabled() || disabledImage_.isEmpty() ? now : later) << normalImage_;
    (IsReallyEnabled() ? later : now) << disabledImage_;
    later << focusedImage_ << hotImage_;
}

void CEditUI::PaintStatusImage(QPainter& painter) {
    QString img = normalImage_;
    // Here focus goes before hot, the other way round than in CButtonUI, so the box being edited
    // keeps its look under the mouse.
    if (!IsReallyEnabled() && !disabledImage_.isEmpty()) {
        img = disabledImage_;
    } else if (focused_ && !focusedImage_.isEmpty()) {
        img = focusedImage_;
    } else if (hot_ && !hotImage_.isEmpty()) {
        img = hotImage_;
    }
    if (!img.isEmpty()) {
        DrawImage(painter, img);
    }
}

void CEditUI::PaintText(QPainter& painter) {
    if (edit_) {
        return;  // the native box draws it
    }
    const QRect r = rect_.marginsRemoved(textPadding_);
    // The prompt shows only while the text is empty and no native box is open.
    if (text_.isEmpty()) {
        if (!prompt_.isEmpty()) {
            const QColor c = promptColor_.isValid() ? promptColor_ : QColor(0xA0, 0xA0, 0xA0);
            painter.setFont(manager_->GetFont(font_));
            painter.setPen(c);
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, prompt_);
        }
        return;
    }
    // A password is painted as one dot for each character, so its length stays visible.
    const QString shown = password_ ? QString(text_.size(), QChar(0x25CF)) : text_;
    const bool wasHtml = showHtml_;
    showHtml_ = false;  // an edit box shows its text as typed
    DrawText(painter, r, shown, EffectiveTextColor(), font_,
             textstyle::kVCenter | textstyle::kSingleLine | textstyle::kEndEllipsis);
    showHtml_ = wasHtml;
}

void CEditUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"password") {
        SetPasswordMode(ParseBool(value));
    } else if (name == u"readonly") {
        SetReadOnly(ParseBool(value));
    } else if (name == u"maxchar") {
        SetMaxChar(value.toInt());
    } else if (name == u"numberonly") {
        SetNumberOnly(ParseBool(value));
    } else if (name == u"prompttext" || name == u"tiptext") {
        SetPromptText(value);
    } else if (name == u"prompttextcolor") {
        promptColor_ = ParseColor(value);
    } else if (name == u"nativebkcolor") {
        nativeBkColor_ = ParseColor(value);
    } else if (name == u"normalimage") {
        normalImage_ = value;
    } else if (name == u"hotimage") {
        hotImage_ = value;
    } else if (name == u"focusedimage") {
        focusedImage_ = value;
    } else if (name == u"disabledimage") {
        disabledImage_ = value;
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- CRichEditUI

CRichEditUI::CRichEditUI() {
    textStyle_ = textstyle::kWordBreak;
}

CRichEditUI::~CRichEditUI() {
    QTextEdit* e = edit_;
    // The textChanged handler tests edit_, so clearing it first silences the handler during the
    // teardown.
    edit_ = nullptr;
    if (e) {
        e->disconnect();
        delete e;
    }
}

// Makes the box once, as soon as there is a host widget. SetManager, SetPos and SetSel all call
// it, because the host may not exist yet at the first of them.
void CRichEditUI::EnsureNative() {
    if (edit_ || !manager_ || !manager_->GetHostWidget()) {
        return;
    }
    QWidget* host = manager_->GetHostWidget();
    auto* edit = new QTextEdit(host);
    edit->setObjectName(QStringLiteral("RichEditWnd"));
    edit->setFrameStyle(0);
    edit->setAcceptRichText(false);
    edit->setReadOnly(readOnly_);
    // A richFont_ below zero means none was set, and the font of the control is used.
    edit->setFont(manager_->GetFont(richFont_ >= 0 ? richFont_ : font_));
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, bkColor_.isValid() ? bkColor_ : QColor(Qt::white));
    pal.setColor(QPalette::Text, EffectiveTextColor());
    edit->setPalette(pal);
    // The text collected so far goes in before textChanged is connected, so filling the box sends
    // no notification.
    edit->setPlainText(pendingText_);
    edit->installEventFilter(host);
    QObject::connect(edit, &QTextEdit::textChanged, edit, [this]() {
        // Only changes made while the box has the keyboard focus are reported; text set by the
        // program in an unfocused box stays silent.
        if (manager_ && edit_ && edit_->hasFocus()) {
            manager_->SendNotify(this, QStringLiteral("textchanged"));
        }
    });
    edit_ = edit;
    SyncNative();
}

void CRichEditUI::SyncNative() {
    if (!edit_) {
        return;
    }
    edit_->setGeometry(
        rect_.marginsRemoved(QMargins(borderSize_, borderSize_, borderSize_, borderSize_)));
    // Before the first layout the rectangle may still be empty, and the box stays hidden until
    // SetPos gives it a size.
    edit_->setVisible(IsReallyVisible() && !rect_.isEmpty());
    edit_->setEnabled(IsReallyEnabled());
}

QString CRichEditUI::GetText() const {
    // Typing does not reach pendingText_, so once the box exists it alone holds the current text.
    return edit_ ? edit_->toPlainText() : pendingText_;
}

void CRichEditUI::SetText(const QString& text) {
    pendingText_ = text;
    if (edit_) {
        edit_->setPlainText(text);
    }
}

void CRichEditUI::AppendText(const QString& text) {
    pendingText_ += text;
    if (edit_) {
        // A cursor of its own inserts at the end, so a selection the user has made is not replaced
        // by the new text.
        QTextCursor c(edit_->document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }
}

void CRichEditUI::SetReadOnly(bool on) {
    readOnly_ = on;
    if (edit_) {
        edit_->setReadOnly(on);
    }
}

void CRichEditUI::SetSel(int start, int end) {
    selStart_ = start;
    selEnd_ = end;
    EnsureNative();
    if (!edit_) {
        return;
    }
    QTextCursor c(edit_->document());
    // The count includes the final paragraph mark that a document has even when empty: "abc"
    // counts 4, so len is 3. SetSel(1, -1) then selects "bc".
    const int len = static_cast<int>(edit_->document()->characterCount()) - 1;
    if (end < 0 || end > len) {
        end = len;
    }
    start = std::clamp(start, 0, end);
    c.setPosition(start);
    // KeepAnchor leaves the anchor at the start and moves only the position, which is what makes
    // the selection.
    c.setPosition(end, QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
}

void CRichEditUI::SetSelectionColor(const QColor& color) {
    // Call SetSel first, as the colour goes to the current selection. Without a native box the
    // request is dropped.
    if (!edit_) {
        return;
    }
    QTextCharFormat f;
    f.setForeground(color);
    edit_->textCursor().mergeCharFormat(f);
}

void CRichEditUI::SetSelectionBold(bool bold) {
    if (!edit_) {
        return;
    }
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // Merging changes the weight alone, so a colour set on the same range stays.
    edit_->textCursor().mergeCharFormat(f);
}

void CRichEditUI::SetDefaultColor(const QColor& color) {
    textColor_ = color;
    if (edit_) {
        QPalette pal = edit_->palette();
        // The palette colours only text without a colour of its own; ranges marked by
        // SetSelectionColor keep theirs.
        pal.setColor(QPalette::Text, color);
        edit_->setPalette(pal);
    }
}

void CRichEditUI::SetRichFont(int fontIndex) {
    // The index is kept even without a box, and EnsureNative uses it when it makes one.
    richFont_ = fontIndex;
    if (edit_ && manager_) {
        edit_->setFont(manager_->GetFont(fontIndex));
    }
}

void CRichEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    // The base class comes first, since EnsureNative relies on manager_ being set.
    CControlUI::SetManager(manager, parent);
    EnsureNative();
}

void CRichEditUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    EnsureNative();
    SyncNative();
}

void CRichEditUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    SyncNative();
}

void CRichEditUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    SyncNative();
}

void CRichEditUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    SyncNative();
}

void CRichEditUI::DoEvent(TEventUI& event) {
    if (event.type == UIEvent::SetFocus && edit_) {
        focused_ = true;
        edit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (event.type == UIEvent::KillFocus) {
        // Unlike CEditUI, the native box stays open here and only the notification goes out.
        focused_ = false;
        if (manager_) {
            manager_->SendNotify(this, QStringLiteral("killfocus"));
        }
        return;
    }
    CControlUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"readonly") {
        SetReadOnly(ParseBool(value));
    } else if (name == u"text") {
        SetText(value);
    } else if (name == u"font") {
        // The index goes to both places: richFont_ for the native box, and the base class for the
        // control itself.
        SetRichFont(value.toInt());
        CControlUI::SetAttribute(name, value);
    } else if (name == u"wantreturn") {
        wantReturn_ = ParseBool(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- CActiveXUI

namespace {
QHash<QString, CActiveXUI::Factory>& Factories() {
    // The table is built on first use, so a factory may be registered even during static
    // initialisation. All hosts share it.
    static QHash<QString, CActiveXUI::Factory> factories;
    return factories;
}
}  // namespace

CActiveXUI::CActiveXUI() {
    textStyle_ = textstyle::kCenter | textstyle::kVCenter | textstyle::kWordBreak;
}

CActiveXUI::~CActiveXUI() {
    // The QPointer turns null if the widget was already deleted along with its Qt parent, so it is
    // not deleted twice.
    if (widget_) {
        delete widget_.data();
    }
}

void CActiveXUI::RegisterFactory(const QString& clsid, Factory factory) {
    // Lower-case keys make the lookup ignore case. Registering the same id again replaces the
    // earlier factory.
    Factories().insert(clsid.toLower(), std::move(factory));
}

QWidget* CActiveXUI::GetHostedWidget() {
    if (!widget_ && !tried_ && manager_ && manager_->GetHostWidget()) {
        // Set before the factory runs, so a factory that calls back here does not start a second
        // one, and a failed try is not repeated. Without a host widget the flag stays false, and a
        // later call can still try.
        tried_ = true;
        auto it = Factories().find(clsid_.toLower());
        if (it != Factories().end()) {
            SetHostedWidget((*it)(clsid_, this));
        }
    }
    return widget_;
}

void CActiveXUI::SetHostedWidget(QWidget* widget) {
    // The previous widget is deleted, but setting the same one again must not destroy it.
    if (widget_ && widget_ != widget) {
        delete widget_.data();
    }
    widget_ = widget;
    if (widget_ && manager_ && manager_->GetHostWidget()) {
        // Changing the parent hides a Qt widget, and the Place call that follows shows it again if
        // it should be seen.
        widget_->setParent(manager_->GetHostWidget());
    }
    Place();
}

void CActiveXUI::ShowNotice(const QString& text) {
    // The text has to be set first, because Place decides by it whether the widget is visible.
    SetText(text);
    Place();
}

void CActiveXUI::Place() {
    if (!widget_) {
        return;
    }
    widget_->setGeometry(rect_);
    // The control's own text is the notice shown instead of the widget.
    widget_->setVisible(IsReallyVisible() && !rect_.isEmpty() && GetText().isEmpty());
}

void CActiveXUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    Place();
}

void CActiveXUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    Place();
}

void CActiveXUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    Place();
}

void CActiveXUI::SetAttribute(const QString& name, const QString& value) {
    // Both names fill the same field, so the later one counts. The widget itself is not made until
    // GetHostedWidget is called.
    if (name == u"clsid" || name == u"progid") {
        SetClsid(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace vobi
