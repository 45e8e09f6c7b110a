#pragma once

// CControlUI: the base of every windowless control. A control has a place (in window
// client coordinates), a look (colours, border, pictures, text) and state (visible,
// enabled, focus); it paints itself with QPainter into its window and receives input
// events from the window's CPaintManagerUI.

#include "ui/formatted_text.h"
#include "ui/paint_cache.h"
#include "ui/ui_defs.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace vobi {

class CPaintManagerUI;
class CContainerUI;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // The class as layouts name it ("Button", "Label", ...).
    virtual QString GetClass() const { return QStringLiteral("Control"); }
    virtual CContainerUI* AsContainer() { return nullptr; }

    const QString& GetName() const { return name_; }
    void SetName(const QString& name);

    CPaintManagerUI* GetManager() const { return manager_; }
    CControlUI* GetParent() const { return parent_; }
    // Attaches the control (and its children) to a window.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent);

    // Text. With formatted text on (the default), markup such as "{f 5}..{/f}" is drawn.
    virtual QString GetText() const { return text_; }
    virtual void SetText(const QString& text);
    bool IsShowHtml() const { return showHtml_; }
    void SetShowHtml(bool on);
    QString GetToolTip() const { return toolTip_; }
    void SetToolTip(const QString& text) { toolTip_ = text; }
    QString GetUserData() const { return userData_; }
    void SetUserData(const QString& data) { userData_ = data; }
    std::intptr_t GetTag() const { return tag_; }
    void SetTag(std::intptr_t tag) { tag_ = tag; }

    // Look.
    QColor GetBkColor() const { return bkColor_; }
    void SetBkColor(const QColor& c);
    void SetBkColor2(const QColor& c);  // gradient end, top to bottom
    QString GetBkImage() const { return bkImage_; }
    void SetBkImage(const QString& desc);
    void SetForeImage(const QString& desc);
    void SetBorderColor(const QColor& c);
    void SetBorderSize(int size);
    void SetBorderRound(QSize round);
    QColor GetTextColor() const { return textColor_; }
    void SetTextColor(const QColor& c);
    void SetDisabledTextColor(const QColor& c);
    int GetFont() const { return font_; }
    void SetFont(int index);
    unsigned GetTextStyle() const { return textStyle_; }
    void SetTextStyle(unsigned style);
    void SetTextPadding(const QMargins& m);
    QMargins GetTextPadding() const { return textPadding_; }

    // Place. GetPos is in client coordinates of the window.
    const QRect& GetPos() const { return rect_; }
    virtual void SetPos(const QRect& rect);
    int GetX() const { return rect_.x(); }
    int GetY() const { return rect_.y(); }
    int GetWidth() const { return rect_.width(); }
    int GetHeight() const { return rect_.height(); }
    QMargins GetPadding() const { return padding_; }  // outer space inside a layout
    void SetPadding(const QMargins& m);
    int GetFixedWidth() const { return fixedWidth_; }
    int GetFixedHeight() const { return fixedHeight_; }
    void SetFixedWidth(int w);
    void SetFixedHeight(int h);
    int GetMinWidth() const { return minWidth_; }
    int GetMaxWidth() const { return maxWidth_; }
    int GetMinHeight() const { return minHeight_; }
    int GetMaxHeight() const { return maxHeight_; }
    void SetMinWidth(int w);
    void SetMaxWidth(int w);
    void SetMinHeight(int h);
    void SetMaxHeight(int h);
    // Floating controls keep their own place ("pos", relative to the parent's top-left)
    // and are not part of the parent's flow.
    bool IsFloat() const { return float_; }
    void SetFloat(bool on);
    QRect GetFloatPos() const { return floatPos_; }
    void SetFloatPos(const QRect& relative);
    // The size a layout should give this control when it is not fixed; 0 means "share".
    virtual QSize EstimateSize(QSize available);

    // State.
    bool IsVisible() const { return visible_ && internVisible_; }
    bool IsOwnVisible() const { return visible_; }
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible);  // by a hidden parent or tab
    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);
    bool IsFocused() const { return focused_; }
    void SetFocus();
    bool IsMouseEnabled() const { return mouseEnabled_; }
    void SetMouseEnabled(bool on) { mouseEnabled_ = on; }
    bool IsKeyboardEnabled() const { return keyboardEnabled_; }
    void SetKeyboardEnabled(bool on) { keyboardEnabled_ = on; }
    bool IsHot() const { return hot_; }
    bool IsPushed() const { return pushed_; }
    // Visible with all its parents.
    bool IsReallyVisible() const;
    bool IsReallyEnabled() const;
    // Clicks on this control are its own even inside the window's caption area.
    virtual bool TakesCaptionClicks() const { return false; }
    virtual bool WantsFocus() const { return false; }

    // Tree.
    // Depth-first visit of this control and everything below it; stop by returning false.
    virtual bool Visit(const std::function<bool(CControlUI*)>& fn);
    // The deepest visible, mouse-enabled control at `pt` (client coordinates).
    virtual CControlUI* FindControlAt(const QPoint& pt);

    // Behaviour.
    virtual void DoEvent(TEventUI& event);
    virtual bool Activate();  // a click; false when disabled or hidden
    void Invalidate();
    void NeedUpdate();        // this control's layout changed
    void NeedParentUpdate();  // its size changed, the parent must lay out again

    // Painting.
    virtual void DoPaint(QPainter& painter, const QRect& dirty);
    virtual void PaintBkColor(QPainter& painter);
    virtual void PaintBkImage(QPainter& painter);
    virtual void PaintStatusImage(QPainter& painter);
    virtual void PaintText(QPainter& painter);
    virtual void PaintBorder(QPainter& painter);
    // Draws an image description over `rect` (default: the control). False when nothing
    // was drawn.
    bool DrawImage(QPainter& painter, const QString& desc, const QRect& rect = QRect());
    // The image descriptions this control draws over itself: in `now` those of its present
    // state, in `later` those of its other states (hot, pushed, selected...). For drawing
    // pictures ahead of a paint; one left out is drawn by the paint itself.
    virtual void ListPictures(QStringList& now, QStringList& later) const;

    // Attributes as written in layouts; unknown names are ignored.
    virtual void SetAttribute(const QString& name, const QString& value);
    // "name="v" name2='v2'" - several attributes in one string.
    void ApplyAttributeList(const QString& list);

protected:
    // Draws text (formatted or plain) inside `rect`.
    void DrawText(QPainter& painter, const QRect& rect, const QString& text, const QColor& color,
                  int font, unsigned style);
    QColor EffectiveTextColor() const;
    // Fills the control (round corners when it has them), a gradient when color2 is valid.
    void FillBackground(QPainter& painter, const QColor& color, const QColor& color2 = QColor());

    CPaintManagerUI* manager_ = nullptr;
    CControlUI* parent_ = nullptr;
    QString name_;
    QString text_;
    QString toolTip_;
    QString userData_;
    std::intptr_t tag_ = 0;
    bool showHtml_ = true;
    std::vector<TextRun> runs_;  // parsed text_
    bool runsPlain_ = true;      // text has no markup
    // Plain one-line text laid out once and drawn many times.
    struct StaticTextCache {
        QString text;
        QFont font;
        QStaticText staticText;
        QRectF ink;             // where it may draw, from the point it is drawn at
        int copies = -1;        // a picture of it looks exactly as drawing it (1) or not (0)
        CachedPicture picture;  // the drawn line
    };
    std::unique_ptr<StaticTextCache> textCache_;
    // Text laid out in a rectangle (wrapped or cut short), drawn once.
    struct BoxTextCache {
        QString text;
        QFont font;
        int width = -1;
        bool elide = false;
        QString shown;    // text with an ellipsis when it is cut short
        int margin = 0;   // how far the ink may stick out of the rectangle
        int copies = -1;  // as in StaticTextCache; -1: not asked yet
        CachedPicture picture;
    };
    std::unique_ptr<BoxTextCache> boxText_;
    FormattedTextCache formattedCache_;  // lines of runs_

    QRect rect_;
    QMargins padding_;
    QRect floatPos_;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    int minWidth_ = 0;
    int maxWidth_ = 99999;
    int minHeight_ = 0;
    int maxHeight_ = 99999;
    bool float_ = false;

    bool visible_ = true;
    bool internVisible_ = true;
    bool enabled_ = true;
    bool focused_ = false;
    bool mouseEnabled_ = true;
    bool keyboardEnabled_ = true;
    bool hot_ = false;
    bool pushed_ = false;

    QColor bkColor_;
    QColor bkColor2_;
    QColor borderColor_;
    QColor focusBorderColor_;
    int borderSize_ = 0;
    QSize borderRound_;
    QString bkImage_;
    QString foreImage_;
    QColor textColor_;
    QColor disabledTextColor_;
    int font_ = -1;
    unsigned textStyle_ = textstyle::kVCenter | textstyle::kSingleLine;
    QMargins textPadding_;

    friend class CPaintManagerUI;
    friend class CContainerUI;
};

}  // namespace vobi
