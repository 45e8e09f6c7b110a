#pragma once

// Containers and layouts.
//   Container         every child fills the inner rectangle (or its fixed size)
//   VerticalLayout    children one under the other; fixed heights are kept, the others
//                     share what is left
//   HorizontalLayout  the same from left to right
//   TileLayout        a grid of `columns` equal cells, rows as high as the tallest child
//   TabLayout         one child shown at a time (SelectItem)
// Floating children (float="true" pos="l,t,r,b") are placed relative to the container's
// top-left and take no part in the flow. A container with vscrollbar="true" scrolls its
// children when they need more room than it has.

#include "ui/control.h"

#include <vector>

namespace vobi {

class CScrollBarUI;

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    QString GetClass() const override { return QStringLiteral("Container"); }
    CContainerUI* AsContainer() override { return this; }

    int GetCount() const { return static_cast<int>(items_.size()); }
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(const CControlUI* control) const;
    bool SetItemIndex(CControlUI* control, int index);
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    // Removes and deletes the control (deletion waits until the current event is handled).
    // With doNotDestroy the caller takes the control back.
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();

    QMargins GetInset() const { return inset_; }
    void SetInset(const QMargins& m);
    int GetChildPadding() const { return childPadding_; }
    void SetChildPadding(int padding);
    void SetMouseChildEnabled(bool on) { mouseChild_ = on; }

    // The first control named `name` below this container.
    CControlUI* FindSubControlByName(const QString& name);
    template <typename T>
    T* FindSub(const QString& name) {
        return dynamic_cast<T*>(FindSubControlByName(name));
    }

    // Scrolling.
    void EnableScrollBar(bool vertical = true, bool horizontal = false);
    CScrollBarUI* GetVerticalScrollBar() const { return vScroll_; }
    CScrollBarUI* GetHorizontalScrollBar() const { return hScroll_; }
    QPoint GetScrollPos() const;
    QSize GetScrollRange() const;
    virtual void SetScrollPos(QPoint pos);
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    // Scrolls so that `control` (a descendant) is fully visible.
    void EnsureVisible(CControlUI* control);

    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    void SetPos(const QRect& rect) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible) override;
    bool Visit(const std::function<bool(CControlUI*)>& fn) override;
    CControlUI* FindControlAt(const QPoint& pt) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const QRect& dirty) override;
    void SetAttribute(const QString& name, const QString& value) override;

protected:
    // The rectangle children are laid out in (inset removed, scroll bars excluded).
    QRect InnerRect() const;
    void PlaceFloat(CControlUI* child);
    // Shows the scroll bars for content of `needed` size inside `inner`; returns the offset.
    QPoint ProcessScrollBars(const QRect& inner, QSize needed);
    void PlaceScrollBars();
    void ShowChildren(bool visible);

    std::vector<CControlUI*> items_;
    QMargins inset_;
    int childPadding_ = 0;
    bool mouseChild_ = true;
    CScrollBarUI* vScroll_ = nullptr;
    CScrollBarUI* hScroll_ = nullptr;
    QString scrollStyle_;
    friend class CScrollBarUI;
};

class CVerticalLayoutUI : public CContainerUI {
public:
    QString GetClass() const override { return QStringLiteral("VerticalLayout"); }
    void SetPos(const QRect& rect) override;
    QSize EstimateSize(QSize available) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    QString GetClass() const override { return QStringLiteral("HorizontalLayout"); }
    void SetPos(const QRect& rect) override;
    QSize EstimateSize(QSize available) override;
};

class CTileLayoutUI : public CContainerUI {
public:
    QString GetClass() const override { return QStringLiteral("TileLayout"); }
    int GetColumns() const { return columns_; }
    void SetColumns(int columns);
    void SetPos(const QRect& rect) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    int columns_ = 1;
    QSize itemSize_;
};

class CTabLayoutUI : public CContainerUI {
public:
    QString GetClass() const override { return QStringLiteral("TabLayout"); }
    int GetCurSel() const { return curSel_; }
    bool SelectItem(int index);
    bool SelectItem(CControlUI* control);
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    void SetPos(const QRect& rect) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    int curSel_ = -1;
    int initialSel_ = -1;  // selectedid from the layout, before the pages are added
};

// A scroll bar owned by a container (or used alone).
class CScrollBarUI : public CControlUI {
public:
    explicit CScrollBarUI(bool horizontal = false);
    QString GetClass() const override { return QStringLiteral("ScrollBar"); }
    bool TakesCaptionClicks() const override { return true; }

    bool IsHorizontal() const { return horizontal_; }
    void SetOwner(CContainerUI* owner) { owner_ = owner; }
    CContainerUI* GetOwner() const { return owner_; }
    int GetScrollRange() const { return range_; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return pos_; }
    void SetScrollPos(int pos);  // clamps, and scrolls the owner
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int size) { lineSize_ = std::max(1, size); }
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int size) { pageSize_ = size; }
    bool GetShowButton1() const { return showButton1_; }
    bool GetShowButton2() const { return showButton2_; }
    void SetShowButton1(bool show);
    void SetShowButton2(bool show);
    void SetThumbNormalImage(const QString& desc) {
        thumbNormal_ = desc;
        Invalidate();
    }
    void SetThumbHotImage(const QString& desc) { thumbHot_ = desc; }
    void SetThumbPushedImage(const QString& desc) { thumbPushed_ = desc; }
    void SetBkNormalImage(const QString& desc) {
        railImage_ = desc;
        Invalidate();
    }
    void SetButton1NormalImage(const QString& desc) {
        button1_ = desc;
        Invalidate();
    }
    void SetButton2NormalImage(const QString& desc) {
        button2_ = desc;
        Invalidate();
    }
    void SetThumbColor(const QColor& c) { thumbColor_ = c; }
    QRect ThumbRect() const;

    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const QRect& dirty) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    QRect Button1Rect() const;
    QRect Button2Rect() const;
    QRect TrackRect() const;

    bool horizontal_ = false;
    CContainerUI* owner_ = nullptr;
    int range_ = 0;
    int pos_ = 0;
    int lineSize_ = 8;
    int pageSize_ = 0;
    bool showButton1_ = true;
    bool showButton2_ = true;
    QString thumbNormal_, thumbHot_, thumbPushed_, railImage_, button1_, button2_;
    QColor thumbColor_;
    bool dragging_ = false;
    int dragStartPos_ = 0;
    QPoint dragStartPt_;
    bool thumbHotState_ = false;
    friend class CContainerUI;
};

}  // namespace vobi
