#pragma once

// Lists: a scrolling vertical list of elements, one of which can be selected.
//   ListLabelElement      one line of text
//   ListContainerElement  any controls (usually built from a small layout file)
// Pressing an element sends "itemclick" (sender: the element) and selects it; a change of
// selection sends "itemselect" (sender: the list, wParam: new index, lParam: old index).
// The list's item* attributes style all its elements: itemfont, itemtextcolor,
// itemselectedtextcolor, itemhottextcolor, itembkcolor, itemselectedbkcolor,
// itemhotbkcolor, itemselectedimage, itemhotimage, itemalign, itemtextpadding, itemheight.

#include "ui/container.h"

namespace vobi {

class CListUI;

class IListItemUI {
public:
    virtual ~IListItemUI() = default;
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual CListUI* GetOwner() const = 0;
    virtual void SetOwner(CListUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    virtual void SetSelected(bool selected) = 0;  // look only, no notification
    virtual CControlUI* AsControl() = 0;
};

struct ListItemStyle {
    int font = -1;
    QColor textColor, selectedTextColor, hotTextColor, disabledTextColor;
    QColor bkColor, selectedBkColor, hotBkColor;
    QString bkImage, selectedImage, hotImage;
    unsigned align = textstyle::kVCenter | textstyle::kSingleLine;
    QMargins textPadding = QMargins(8, 0, 8, 0);
    int height = 0;
};

class CListUI : public CVerticalLayoutUI {
public:
    CListUI();
    QString GetClass() const override { return QStringLiteral("List"); }

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    int GetCurSel() const { return curSel_; }
    // Selects item `index` (-1: none) and sends "itemselect" when it changed.
    bool SelectItem(int index, bool notify = true);
    // Scrolls so that item `index` is visible.
    void EnsureVisible(int index);
    using CContainerUI::EnsureVisible;
    const ListItemStyle& ItemStyle() const { return style_; }
    ListItemStyle& ItemStyle() { return style_; }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    // Numbers the elements from `from` on and makes the list their owner.
    void Reindex(int from = 0);
    int curSel_ = -1;
    ListItemStyle style_;
};

class CListLabelElementUI : public CControlUI, public IListItemUI {
public:
    CListLabelElementUI();
    QString GetClass() const override { return QStringLiteral("ListLabelElement"); }
    bool TakesCaptionClicks() const override { return true; }

    int GetIndex() const override { return index_; }
    void SetIndex(int index) override { index_ = index; }
    CListUI* GetOwner() const override { return owner_; }
    void SetOwner(CListUI* owner) override { owner_ = owner; }
    bool IsSelected() const override { return selected_; }
    void SetSelected(bool selected) override;
    CControlUI* AsControl() override { return this; }
    bool Select(bool notify = true);

    bool Activate() override;
    QSize EstimateSize(QSize available) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(QPainter& painter) override;
    void PaintStatusImage(QPainter& painter) override;
    void PaintText(QPainter& painter) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    int index_ = -1;
    CListUI* owner_ = nullptr;
    bool selected_ = false;
};

class CListContainerElementUI : public CContainerUI, public IListItemUI {
public:
    QString GetClass() const override { return QStringLiteral("ListContainerElement"); }
    bool TakesCaptionClicks() const override { return true; }

    int GetIndex() const override { return index_; }
    void SetIndex(int index) override { index_ = index; }
    CListUI* GetOwner() const override { return owner_; }
    void SetOwner(CListUI* owner) override { owner_ = owner; }
    bool IsSelected() const override { return selected_; }
    void SetSelected(bool selected) override;
    CControlUI* AsControl() override { return this; }
    bool Select(bool notify = true);

    bool Activate() override;
    QSize EstimateSize(QSize available) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(QPainter& painter) override;
    void PaintStatusImage(QPainter& painter) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    bool IsHotInside() const;
    int index_ = -1;
    CListUI* owner_ = nullptr;
    bool selected_ = false;
};

}  // namespace vobi
