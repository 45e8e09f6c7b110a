#include "ui/list.h"

#include "ui/paint_cache.h"
#include "ui/paint_manager.h"

#include <QFontMetrics>
#include <QPainter>

namespace vobi {

namespace {
IListItemUI* AsItem(CControlUI* c) {
    return dynamic_cast<IListItemUI*>(c);
}
}  // namespace

CListUI::CListUI() {
    EnableScrollBar(true, false);
    mouseEnabled_ = true;
}

void CListUI::Reindex(int from) {
    for (int i = std::max(0, from); i < GetCount(); ++i) {
        if (IListItemUI* item = AsItem(GetItemAt(i))) {
            item->SetIndex(i);
            item->SetOwner(this);
        }
    }
}

bool CListUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) {
        return false;
    }
    if (curSel_ >= index) {
        ++curSel_;
    }
    // Only the elements from `index` on moved: adding rows one by one stays linear.
    Reindex(index);
    // An element marked selected in its layout becomes the selection, without a notification.
    if (IListItemUI* item = AsItem(control); item && item->IsSelected()) {
        item->SetSelected(false);
        SelectItem(index, false);
    }
    return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* c = GetItemAt(index);
    if (!c) {
        return false;
    }
    if (IListItemUI* item = AsItem(c)) {
        item->SetOwner(nullptr);
    }
    if (!CContainerUI::RemoveAt(index, doNotDestroy)) {
        return false;
    }
    if (index == curSel_) {
        curSel_ = -1;
    } else if (index < curSel_) {
        --curSel_;
    }
    Reindex(index);
    return true;
}

void CListUI::RemoveAll() {
    curSel_ = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (IListItemUI* item = AsItem(GetItemAt(i))) {
            item->SetOwner(nullptr);
        }
    }
    CContainerUI::RemoveAll();
}

bool CListUI::SelectItem(int index, bool notify) {
    if (index == curSel_) {
        return true;
    }
    if (index >= GetCount()) {
        return false;
    }
    IListItemUI* next = index >= 0 ? AsItem(GetItemAt(index)) : nullptr;
    if (index >= 0 && (!next || !next->AsControl()->IsEnabled())) {
        return false;
    }
    const int old = curSel_;
    if (IListItemUI* prev = AsItem(GetItemAt(old))) {
        prev->SetSelected(false);
    }
    curSel_ = index;
    if (next) {
        next->SetSelected(true);
        EnsureVisible(index);
    }
    if (notify && manager_) {
        manager_->SendNotify(this, QStringLiteral("itemselect"), static_cast<std::uintptr_t>(index),
                             static_cast<std::intptr_t>(old));
    }
    return true;
}

void CListUI::EnsureVisible(int index) {
    if (CControlUI* c = GetItemAt(index)) {
        CContainerUI::EnsureVisible(c);
    }
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.type == UIEvent::KeyDown) {
        int next = curSel_;
        switch (event.key) {
            case Qt::Key_Up:
                next = std::max(0, curSel_ - 1);
                break;
            case Qt::Key_Down:
                next = std::min(GetCount() - 1, curSel_ + 1);
                break;
            case Qt::Key_Home:
                next = 0;
                break;
            case Qt::Key_End:
                next = GetCount() - 1;
                break;
            default:
                break;
        }
        if (next != curSel_ && next >= 0) {
            SelectItem(next);
            return;
        }
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"itemfont") {
        style_.font = value.toInt();
    } else if (name == u"itemtextcolor") {
        style_.textColor = ParseColor(value);
    } else if (name == u"itemselectedtextcolor") {
        style_.selectedTextColor = ParseColor(value);
    } else if (name == u"itemhottextcolor") {
        style_.hotTextColor = ParseColor(value);
    } else if (name == u"itemdisabledtextcolor") {
        style_.disabledTextColor = ParseColor(value);
    } else if (name == u"itembkcolor") {
        style_.bkColor = ParseColor(value);
    } else if (name == u"itemselectedbkcolor") {
        style_.selectedBkColor = ParseColor(value);
    } else if (name == u"itemhotbkcolor") {
        style_.hotBkColor = ParseColor(value);
    } else if (name == u"itembkimage") {
        style_.bkImage = value;
    } else if (name == u"itemselectedimage") {
        style_.selectedImage = value;
    } else if (name == u"itemhotimage") {
        style_.hotImage = value;
    } else if (name == u"itemheight") {
        style_.height = ParseLayoutInt(value);
    } else if (name == u"itemtextpadding") {
        style_.textPadding = ParseMargins(value);
    } else if (name == u"itemalign") {
        style_.align &= ~(textstyle::kCenter | textstyle::kRight);
        if (value == u"center") {
            style_.align |= textstyle::kCenter;
        } else if (value == u"right") {
            style_.align |= textstyle::kRight;
        }
    } else {
        CVerticalLayoutUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- shared element code

namespace {

void PaintItemBackground(QPainter& painter, CControlUI* c, const CListUI* owner, bool selected,
                         bool hot) {
    if (!owner) {
        return;
    }
    const ListItemStyle& s = owner->ItemStyle();
    QColor color = s.bkColor;
    QString image = s.bkImage;
    if (selected) {
        if (s.selectedBkColor.isValid()) {
            color = s.selectedBkColor;
        }
        if (!s.selectedImage.isEmpty()) {
            image = s.selectedImage;
        }
    } else if (hot && c->IsReallyEnabled()) {
        if (s.hotBkColor.isValid()) {
            color = s.hotBkColor;
        }
        if (!s.hotImage.isEmpty()) {
            image = s.hotImage;
        }
    }
    if (color.isValid() && color.alpha() > 0) {
        if (c->GetPos().height() > 8) {
            DrawRoundRectCached(painter, c->GetPos(), QRectF(c->GetPos()).adjusted(2, 1, -2, -1), 8,
                                8, color);
        } else {
            painter.fillRect(c->GetPos(), color);
        }
    }
    if (!image.isEmpty()) {
        c->DrawImage(painter, image);
    }
}

int DefaultItemHeight(CPaintManagerUI* m, const CListUI* owner) {
    if (owner && owner->ItemStyle().height > 0) {
        return owner->ItemStyle().height;
    }
    if (!m) {
        return 28;
    }
    return QFontMetrics(m->GetFont(owner ? owner->ItemStyle().font : -1)).height() + 14;
}

}  // namespace

// ---------------------------------------------------------------- CListLabelElementUI

CListLabelElementUI::CListLabelElementUI() {
    textStyle_ = textstyle::kVCenter | textstyle::kSingleLine;
}

void CListLabelElementUI::SetSelected(bool selected) {
    selected_ = selected;
    Invalidate();
}

bool CListLabelElementUI::Select(bool notify) {
    return owner_ && owner_->SelectItem(index_, notify);
}

bool CListLabelElementUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    CPaintManagerUI* manager = manager_;
    if (manager) {
        manager->SendNotify(this, QStringLiteral("itemclick"));
        if (!manager->IsAlive(this)) {
            return true;  // the handler removed the item
        }
    }
    Select();
    return true;
}

QSize CListLabelElementUI::EstimateSize(QSize available) {
    if (fixedHeight_ > 0) {
        return CControlUI::EstimateSize(available);
    }
    return QSize(fixedWidth_, DefaultItemHeight(manager_, owner_));
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
    if (event.type == UIEvent::ButtonDown || event.type == UIEvent::DblClick ||
        event.type == UIEvent::RButtonDown) {
        if (IsReallyEnabled()) {
            Activate();
        }
        return;
    }
    if (event.type == UIEvent::ButtonUp) {
        return;
    }
    CControlUI::DoEvent(event);
}

void CListLabelElementUI::PaintBkColor(QPainter& painter) {
    CControlUI::PaintBkColor(painter);
    PaintItemBackground(painter, this, owner_, selected_, hot_);
}

void CListLabelElementUI::PaintStatusImage(QPainter& painter) {
    CControlUI::PaintStatusImage(painter);
}

void CListLabelElementUI::PaintText(QPainter& painter) {
    if (text_.isEmpty()) {
        return;
    }
    ListItemStyle s = owner_ ? owner_->ItemStyle() : ListItemStyle{};
    QColor color = textColor_.isValid() ? textColor_ : s.textColor;
    if (!color.isValid()) {
        color = QColor(0x33, 0x33, 0x33);
    }
    if (!IsReallyEnabled() && s.disabledTextColor.isValid()) {
        color = s.disabledTextColor;
    } else if (selected_ && s.selectedTextColor.isValid()) {
        color = s.selectedTextColor;
    } else if (hot_ && s.hotTextColor.isValid()) {
        color = s.hotTextColor;
    }
    const QMargins pad = textPadding_.isNull() ? s.textPadding : textPadding_;
    const int font = font_ >= 0 ? font_ : s.font;
    DrawText(painter, rect_.marginsRemoved(pad), text_, color, font, owner_ ? s.align : textStyle_);
}

void CListLabelElementUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"selected") {
        if (owner_) {
            if (ParseBool(value)) {
                Select(false);
            }
        } else {
            selected_ = ParseBool(value);
        }
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- CListContainerElementUI

void CListContainerElementUI::SetSelected(bool selected) {
    selected_ = selected;
    Invalidate();
}

bool CListContainerElementUI::Select(bool notify) {
    return owner_ && owner_->SelectItem(index_, notify);
}

bool CListContainerElementUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    CPaintManagerUI* manager = manager_;
    if (manager) {
        manager->SendNotify(this, QStringLiteral("itemclick"));
        if (!manager->IsAlive(this)) {
            return true;  // the handler removed the item
        }
    }
    Select();
    return true;
}

QSize CListContainerElementUI::EstimateSize(QSize available) {
    if (fixedHeight_ > 0) {
        return CControlUI::EstimateSize(available);
    }
    return QSize(fixedWidth_, DefaultItemHeight(manager_, owner_));
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    if (event.type == UIEvent::ButtonDown || event.type == UIEvent::DblClick ||
        event.type == UIEvent::RButtonDown) {
        if (IsReallyEnabled()) {
            Activate();
        }
        return;
    }
    if (event.type == UIEvent::ButtonUp) {
        return;
    }
    CContainerUI::DoEvent(event);
}

bool CListContainerElementUI::IsHotInside() const {
    if (!manager_) {
        return false;
    }
    for (const CControlUI* c = manager_->GetHot(); c; c = c->GetParent()) {
        if (c == this) {
            return true;
        }
    }
    return false;
}

void CListContainerElementUI::PaintBkColor(QPainter& painter) {
    CControlUI::PaintBkColor(painter);
    PaintItemBackground(painter, this, owner_, selected_, IsHotInside());
}

void CListContainerElementUI::PaintStatusImage(QPainter& painter) {
    CControlUI::PaintStatusImage(painter);
}

void CListContainerElementUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"selected") {
        if (owner_) {
            if (ParseBool(value)) {
                Select(false);
            }
        } else {
            selected_ = ParseBool(value);
        }
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

}  // namespace vobi
