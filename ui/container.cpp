/*
 * Lays out, scrolls, paints and hit-tests a tree of child controls. A layout pass enters at
 * SetPos: the plain container gives each visible child the same inner box, the vertical and
 * horizontal layouts run them in a line, the tile layout fills a grid, and the tab layout places
 * just the selected page. Setters only ask for such a pass through NeedUpdate, so positions are
 * out of date until it has run. Child rectangles are stored with the scroll offset already
 * applied, which lets painting and hit testing use them as they are. A scroll bar sends its clicks
 * and drags to its owner's SetScrollPos, which writes the bar's position back and shifts the
 * children.
 */
#include "ui/container.h"

#include "ui/paint_cache.h"
#include "ui/paint_manager.h"

#include <QPainter>

#include <algorithm>

namespace vobi {

// ---------------------------------------------------------------- CContainerUI

CContainerUI::CContainerUI() = default;

// Children still listed die with the container. One that must outlive it has to be taken out first
// with doNotDestroy set.
CContainerUI::~CContainerUI() {
    for (CControlUI* c : items_) {
        delete c;
    }
    delete vScroll_;
    delete hScroll_;
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)];
}

// Returns -1 for a control that is not a direct child; Remove, SetItemIndex and the tab layout
// rely on that value to reject strangers.
int CContainerUI::GetItemIndex(const CControlUI* control) const {
    auto it = std::find(items_.begin(), items_.end(), control);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// The index is the place the control has afterwards, counted once it has been taken out. With A B
// C D, moving A to 2 leaves B C D and then gives B C A D. GetCount() itself is therefore not a
// valid index here, unlike in AddAt.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    const int from = GetItemIndex(control);
    if (from < 0 || index < 0 || index >= GetCount()) {
        return false;
    }
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + index, control);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// From here on the container owns the control. An index equal to GetCount() appends; a null
// control or an index outside that range changes nothing, and the caller keeps ownership.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > GetCount()) {
        return false;
    }
    items_.insert(items_.begin() + index, control);
    control->SetManager(manager_, this);
    // A child added to a hidden container has to be hidden as well, because ShowChildren runs only
    // when the container's own visibility is set.
    if (!IsVisible()) {
        control->SetInternVisible(false);
    }
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    if (index < 0) {
        return false;
    }
    return CContainerUI::RemoveAt(index, doNotDestroy);
}

// With doNotDestroy the control is detached from manager and parent, and the caller owns it again.
// Otherwise the manager, if there is one, takes it for later deletion, so code still running
// inside that control does not lose it at once; without a manager it is deleted here and pointers
// to it are dead on return.
bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* control = GetItemAt(index);
    if (!control) {
        return false;
    }
    items_.erase(items_.begin() + index);
    if (doNotDestroy) {
        control->SetManager(nullptr, nullptr);
    } else if (manager_) {
        manager_->AddDelayedCleanup(control);
    } else {
        delete control;
    }
    NeedUpdate();
    Invalidate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<CControlUI*> items;
    // The list is emptied before any child is given up, so nothing reached from the loop can find
    // a dying child through items_. It also means that the scroll reset below has no children left
    // to shift.
    items.swap(items_);
    for (CControlUI* c : items) {
        if (manager_) {
            manager_->AddDelayedCleanup(c);
        } else {
            delete c;
        }
    }
    if (vScroll_) {
        vScroll_->SetScrollPos(0);
    }
    NeedUpdate();
    Invalidate();
}

void CContainerUI::SetInset(const QMargins& m) {
    inset_ = m;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    childPadding_ = padding;
    NeedUpdate();
}

// Searches depth first in child order and returns the first match, or null. The container itself
// is not tested, and neither are its scroll bars, since Visit does not pass through them.
// Returning false from the lambda ends the walk within one child; the check on found ends it
// across children.
CControlUI* CContainerUI::FindSubControlByName(const QString& name) {
    CControlUI* found = nullptr;
    for (CControlUI* c : items_) {
        c->Visit([&](CControlUI* x) {
            if (x->GetName() == name) {
                found = x;
                return false;
            }
            return true;
        });
        if (found) {
            break;
        }
    }
    return found;
}

// Both flags state the wanted end result, so a caller that wants to change one bar must pass the
// present state of the other, as SetAttribute does. Asking for a bar that exists keeps it with its
// position; switching one off deletes it, and pointers to it become invalid.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    if (vertical && !vScroll_) {
        vScroll_ = new CScrollBarUI(false);
        vScroll_->SetOwner(this);
        vScroll_->SetManager(manager_, this);
        // A style that was set before the bar existed is applied now; one set later reaches the
        // bar through SetAttribute.
        if (!scrollStyle_.isEmpty()) {
            vScroll_->ApplyAttributeList(scrollStyle_);
        }
    } else if (!vertical && vScroll_) {
        delete vScroll_;
        vScroll_ = nullptr;
    }
    if (horizontal && !hScroll_) {
        hScroll_ = new CScrollBarUI(true);
        hScroll_->SetOwner(this);
        hScroll_->SetManager(manager_, this);
    } else if (!horizontal && hScroll_) {
        delete hScroll_;
        hScroll_ = nullptr;
    }
    NeedUpdate();
}

QPoint CContainerUI::GetScrollPos() const {
    return QPoint(hScroll_ ? hScroll_->GetScrollPos() : 0, vScroll_ ? vScroll_->GetScrollPos() : 0);
}

QSize CContainerUI::GetScrollRange() const {
    return QSize(hScroll_ ? hScroll_->GetScrollRange() : 0,
                 vScroll_ ? vScroll_->GetScrollRange() : 0);
}

// Clamps the wanted position to each bar's range and moves the children by the distance really
// scrolled, without a new layout. From y 0, a request for 500 with a range of 120 gives position
// 120 and a delta of -120, so the children move up by 120. An axis without a bar stays at 0.
void CContainerUI::SetScrollPos(QPoint pos) {
    const QPoint old = GetScrollPos();
    if (vScroll_) {
        const int y = std::clamp(pos.y(), 0, vScroll_->GetScrollRange());
        // Written directly, because the bar's own SetScrollPos calls back into this method and the
        // two would recurse without end.
        vScroll_->pos_ = y;
    }
    if (hScroll_) {
        const int x = std::clamp(pos.x(), 0, hScroll_->GetScrollRange());
        hScroll_->pos_ = x;
    }
    const QPoint delta = old - GetScrollPos();
    if (delta.isNull()) {
        return;
    }
    for (CControlUI* c : items_) {
        // Floating children are fixed to the container's corner and do not scroll. Hidden ones get
        // their place from the layout once they are shown.
        if (!c->IsVisible() || c->IsFloat()) {
            continue;
        }
        c->SetPos(c->GetPos().translated(delta));
    }
    Invalidate();
}

void CContainerUI::LineUp() {
    SetScrollPos(GetScrollPos() - QPoint(0, vScroll_ ? vScroll_->GetLineSize() : 8));
}
void CContainerUI::LineDown() {
    SetScrollPos(GetScrollPos() + QPoint(0, vScroll_ ? vScroll_->GetLineSize() : 8));
}
// A page is the inner height less 8 pixels, so a strip of the old view stays in sight; in a very
// low container the step is still 8.
void CContainerUI::PageUp() {
    SetScrollPos(GetScrollPos() - QPoint(0, std::max(8, InnerRect().height() - 8)));
}
void CContainerUI::PageDown() {
    SetScrollPos(GetScrollPos() + QPoint(0, std::max(8, InnerRect().height() - 8)));
}

// Scrolls vertically by the least amount that brings the control into view; it does nothing
// without a vertical bar.
void CContainerUI::EnsureVisible(CControlUI* control) {
    if (!control || !vScroll_) {
        return;
    }
    // Pending changes must be laid out first, or the control's rectangle and the scroll range
    // would be those of the previous layout.
    if (manager_) {
        manager_->UpdateLayout();
    }
    const QRect inner = InnerRect();
    const QRect r = control->GetPos();
    int dy = 0;
    if (r.top() < inner.top()) {
        dy = r.top() - inner.top();
    } else if (r.bottom() > inner.bottom()) {
        // The second term keeps the top edge in view when the control is taller than the view.
        // With inner running 0 to 99, a control at 150 to 169 gives min(70, 150) = 70, while one
        // at 150 to 349 gives min(250, 150) = 150 and lands with its top at 0.
        dy = std::min(r.bottom() - inner.bottom(), r.top() - inner.top());
    }
    if (dy != 0) {
        SetScrollPos(GetScrollPos() + QPoint(0, dy));
    }
}

// Passes the manager down the whole subtree, since each child container repeats this for its own
// children. A null manager detaches them all, and later removals then delete at once.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    CControlUI::SetManager(manager, parent);
    for (CControlUI* c : items_) {
        c->SetManager(manager, this);
    }
    if (vScroll_) {
        vScroll_->SetManager(manager, this);
    }
    if (hScroll_) {
        hScroll_->SetManager(manager, this);
    }
}

// The area left for content: the box without its inset and without the strips of bars now visible.
// The result depends on the last layout, which decides whether the bars show.
QRect CContainerUI::InnerRect() const {
    QRect r = rect_.marginsRemoved(inset_);
    if (vScroll_ && vScroll_->IsVisible()) {
        r.setRight(r.right() - vScroll_->GetFixedWidth());
    }
    if (hScroll_ && hScroll_->IsVisible()) {
        r.setBottom(r.bottom() - hScroll_->GetFixedHeight());
    }
    return r;
}

// Floating positions count from the container's outer corner, ignoring the inset. A fixed size
// wins for each axis, and the floating rectangle fills in a missing one: in a container at (100,
// 50), a float of (10, 5) sized 80 x 20 with fixed height 30 lands at (110, 55) sized 80 x 30.
void CContainerUI::PlaceFloat(CControlUI* child) {
    const QRect fp = child->GetFloatPos();
    QRect r(rect_.topLeft() + fp.topLeft(), QSize(child->GetFixedWidth(), child->GetFixedHeight()));
    if (r.width() <= 0) {
        r.setWidth(fp.width());
    }
    if (r.height() <= 0) {
        r.setHeight(fp.height());
    }
    child->SetPos(r);
}

// Decides from the needed size which bars show, sets their ranges and returns the offset by which
// the caller must shift its children. It reads rect_, so the layouts run CControlUI::SetPos
// beforehand, and they position children only afterwards.
QPoint CContainerUI::ProcessScrollBars(const QRect& innerWithBars, QSize needed) {
    QPoint offset;
    if (vScroll_) {
        const int avail = rect_.marginsRemoved(inset_).height();
        const bool show = needed.height() > avail;
        vScroll_->SetVisible(show);
        vScroll_->SetScrollRange(show ? needed.height() - avail : 0);
        vScroll_->SetPageSize(avail);
        // Read after SetScrollRange, which may have pulled the position back. If the content
        // shrinks to 300 in a view of 200, the range becomes 100 and an old position of 150 turns
        // into 100.
        offset.setY(vScroll_->GetScrollPos());
    }
    if (hScroll_) {
        const int avail = innerWithBars.width();
        const bool show = needed.width() > avail;
        hScroll_->SetVisible(show);
        hScroll_->SetScrollRange(show ? needed.width() - avail : 0);
        offset.setX(hScroll_->GetScrollPos());
    }
    PlaceScrollBars();
    return offset;
}

void CContainerUI::PlaceScrollBars() {
    const QRect r = rect_.marginsRemoved(inset_);
    if (vScroll_ && vScroll_->IsVisible()) {
        const int w = vScroll_->GetFixedWidth();
        // QRect::right() is the last pixel inside, hence the + 1: a box covering 0 to 199 with a
        // bar 10 wide puts the bar at 190 to 199. The bottom edge below works the same way.
        vScroll_->SetPos(QRect(r.right() + 1 - w, r.top(), w, r.height()));
    }
    if (hScroll_ && hScroll_->IsVisible()) {
        const int h = hScroll_->GetFixedHeight();
        hScroll_->SetPos(QRect(r.left(), r.bottom() + 1 - h, r.width(), h));
    }
}

// Children overlap here instead of flowing, and there is no content length to scroll, so the
// vertical bar is hidden. An estimate of 0 on an axis means that the child fills the box on that
// axis; a positive one is limited to the child's minimum and maximum.
void CContainerUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    const QRect inner = rect.marginsRemoved(inset_);
    if (vScroll_) {
        vScroll_->SetVisible(false);
    }
    for (CControlUI* c : items_) {
        if (!c->IsVisible()) {
            continue;
        }
        if (c->IsFloat()) {
            PlaceFloat(c);
            continue;
        }
        const QMargins p = c->GetPadding();
        QRect r = inner.marginsRemoved(p);
        const QSize sz = c->EstimateSize(r.size());
        if (sz.width() > 0) {
            r.setWidth(std::clamp(sz.width(), c->GetMinWidth(), c->GetMaxWidth()));
        }
        if (sz.height() > 0) {
            r.setHeight(std::clamp(sz.height(), c->GetMinHeight(), c->GetMaxHeight()));
        }
        c->SetPos(r);
    }
}

void CContainerUI::ShowChildren(bool visible) {
    for (CControlUI* c : items_) {
        c->SetInternVisible(visible);
    }
}

void CContainerUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // IsVisible() is asked after the base call, so the children follow the container's resulting
    // state and not merely the argument.
    ShowChildren(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    ShowChildren(IsVisible());
}

// Walks parent before children and returns false as soon as fn does, which stops the walk at every
// level above too. The index loop rereads the size at each step, so fn may add children without
// leaving a dangling iterator.
bool CContainerUI::Visit(const std::function<bool(CControlUI*)>& fn) {
    if (!fn(this)) {
        return false;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]->Visit(fn)) {
            return false;
        }
    }
    return true;
}

// Tests in the reverse of the painting order, so the control seen on top gets the mouse: bars,
// then floats, then the flow. Children are reached only through points inside this box. With
// mouseChild_ off the container takes the point itself, and with mouseEnabled_ off it returns
// null, so the parent's search goes on to whatever lies beneath.
CControlUI* CContainerUI::FindControlAt(const QPoint& pt) {
    if (!IsVisible() || !rect_.contains(pt)) {
        return nullptr;
    }
    if (vScroll_ && vScroll_->IsVisible() && vScroll_->GetPos().contains(pt)) {
        return vScroll_;
    }
    if (hScroll_ && hScroll_->IsVisible() && hScroll_->GetPos().contains(pt)) {
        return hScroll_;
    }
    if (mouseChild_) {
        // Floating children lie above the flow; later children above earlier ones.
        for (int pass = 0; pass < 2; ++pass) {
            const bool wantFloat = pass == 0;
            for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
                CControlUI* c = *it;
                if (c->IsFloat() != wantFloat) {
                    continue;
                }
                if (CControlUI* hit = c->FindControlAt(pt)) {
                    return hit;
                }
            }
        }
    }
    return mouseEnabled_ ? this : nullptr;
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (event.type == UIEvent::ScrollWheel && vScroll_ && vScroll_->IsVisible()) {
        // Qt reports 120 for one wheel notch, and each notch scrolls three lines: 240 gives six.
        // Smaller deltas, as from a touchpad, still count as one notch. Without a visible vertical
        // bar the event goes to the base class instead.
        const int lines = std::max(1, std::abs(event.wheelDelta) / 120) * 3;
        for (int i = 0; i < lines; ++i) {
            if (event.wheelDelta > 0) {
                LineUp();
            } else {
                LineDown();
            }
        }
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(QPainter& painter, const QRect& dirty) {
    if (!rect_.intersects(dirty)) {
        return;
    }
    CControlUI::DoPaint(painter, dirty);
    if (items_.empty() && !(vScroll_ && vScroll_->IsVisible())) {
        return;
    }
    painter.save();
    const QRect clip = rect_ & dirty;
    const QRect inner = InnerRect() & clip;
    // Scrolled content stays inside the inset; otherwise children may use the whole box.
    const bool scrolls = vScroll_ != nullptr || hScroll_ != nullptr;
    // IntersectClip keeps the clip set by the parent; replacing it would let children paint
    // outside an enclosing container.
    painter.setClipRect(scrolls ? inner : clip, Qt::IntersectClip);
    for (CControlUI* c : items_) {
        if (!c->IsVisible() || c->IsFloat()) {
            continue;
        }
        const QRect& r = c->GetPos();
        if (r.intersects(inner)) {
            c->DoPaint(painter, inner);
        }
    }
    // An intersecting clip can only shrink, so the narrow one is dropped by restore before floats
    // and bars, which may lie outside the inner area, are drawn. The new save pairs with the
    // restore at the end.
    if (scrolls) {
        painter.restore();
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
    }
    for (CControlUI* c : items_) {
        if (c->IsVisible() && c->IsFloat() && c->GetPos().intersects(clip)) {
            c->DoPaint(painter, clip);
        }
    }
    if (vScroll_ && vScroll_->IsVisible()) {
        vScroll_->DoPaint(painter, clip);
    }
    if (hScroll_ && hScroll_->IsVisible()) {
        hScroll_->DoPaint(painter, clip);
    }
    painter.restore();
}

void CContainerUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"inset") {
        SetInset(ParseMargins(value));
    } else if (name == u"childpadding") {
        SetChildPadding(ParseLayoutInt(value));
    } else if (name == u"mousechild") {
        SetMouseChildEnabled(ParseBool(value));
    } else if (name == u"vscrollbar") {
        // The other bar's present state is passed along so that setting one attribute does not
        // delete the other bar.
        EnableScrollBar(ParseBool(value), hScroll_ != nullptr);
    } else if (name == u"hscrollbar") {
        EnableScrollBar(vScroll_ != nullptr, ParseBool(value));
    } else if (name == u"vscrollbarstyle" || name == u"scrollbarstyle") {
        scrollStyle_ = value;
        if (vScroll_) {
            vScroll_->ApplyAttributeList(value);
        }
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- layouts

namespace {

// One flowing child with its length along the layout's direction, height or width, as measured in
// the first pass and used in the second.
struct Slot {
    CControlUI* c;
    int size;  // 0: shares the rest
};

}  // namespace

QSize CVerticalLayoutUI::EstimateSize(QSize available) {
    QSize s = CControlUI::EstimateSize(available);
    if (s.height() > 0) {
        return s;
    }
    return s;
}

// Works in two passes: the first adds up heights, paddings and gaps, the second places the
// children and shares out what is left. In a height of 300 with gaps of 10 and children of 50, 0
// and 0 with no minimum, the total is 70 and the rest 230; the open ones get 115 each and start at
// 60 and 185.
void CVerticalLayoutUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    QRect inner = rect.marginsRemoved(inset_);
    std::vector<Slot> flow;
    int fixedTotal = 0;
    int shares = 0;
    int count = 0;
    for (CControlUI* c : items_) {
        if (!c->IsVisible() || c->IsFloat()) {
            continue;
        }
        const QMargins p = c->GetPadding();
        int h =
            c->EstimateSize(QSize(inner.width() - p.left() - p.right(), inner.height())).height();
        if (h > 0) {
            h = std::clamp(h, c->GetMinHeight(), c->GetMaxHeight());
            fixedTotal += h;
        } else {
            ++shares;
            // A child without a height of its own reserves its minimum here, so that its share
            // later comes on top of it.
            fixedTotal += c->GetMinHeight();
        }
        fixedTotal += p.top() + p.bottom();
        if (count++ > 0) {
            fixedTotal += childPadding_;
        }
        flow.push_back({c, h});
    }
    QPoint offset;
    if (vScroll_) {
        offset = ProcessScrollBars(inner, QSize(inner.width(), fixedTotal));
        if (vScroll_->IsVisible()) {
            // The children are placed beside the bar, so the second pass must use the narrower
            // width.
            inner.setRight(inner.right() - vScroll_->GetFixedWidth());
        }
    }
    // Becomes 0 when the content is too tall; sharing children then get their minimum height and
    // the bar, if there is one, covers the excess.
    int rest = std::max(0, inner.height() - fixedTotal);
    int y = inner.top() - offset.y();
    int sharesLeft = shares;
    for (const Slot& s : flow) {
        CControlUI* c = s.c;
        const QMargins p = c->GetPadding();
        int h = s.size;
        if (h == 0) {
            // Dividing by the shares still open leaves no pixel over: 231 for two gives 115 and
            // then 116. If the first child is capped at 40, the other 191 go to the second.
            const int part = sharesLeft > 1 ? rest / sharesLeft : rest;
            h = std::clamp(c->GetMinHeight() + part, c->GetMinHeight(), c->GetMaxHeight());
            rest -= h - c->GetMinHeight();
            --sharesLeft;
        }
        int w = inner.width() - p.left() - p.right();
        const int fw = c->EstimateSize(QSize(w, h)).width();
        if (fw > 0) {
            w = fw;
        }
        w = std::clamp(w, c->GetMinWidth(), c->GetMaxWidth());
        c->SetPos(QRect(inner.left() + p.left(), y + p.top(), w, h));
        y += p.top() + h + p.bottom() + childPadding_;
    }
    for (CControlUI* c : items_) {
        if (c->IsVisible() && c->IsFloat()) {
            PlaceFloat(c);
        }
    }
}

QSize CHorizontalLayoutUI::EstimateSize(QSize available) {
    return CControlUI::EstimateSize(available);
}

// The same two passes as the vertical layout with the axes exchanged, but without any scroll
// offset.
void CHorizontalLayoutUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    const QRect inner = rect.marginsRemoved(inset_);
    std::vector<Slot> flow;
    int fixedTotal = 0;
    int shares = 0;
    int count = 0;
    for (CControlUI* c : items_) {
        if (!c->IsVisible() || c->IsFloat()) {
            continue;
        }
        const QMargins p = c->GetPadding();
        int w =
            c->EstimateSize(QSize(inner.width(), inner.height() - p.top() - p.bottom())).width();
        if (w > 0) {
            w = std::clamp(w, c->GetMinWidth(), c->GetMaxWidth());
            fixedTotal += w;
        } else {
            ++shares;
            fixedTotal += c->GetMinWidth();
        }
        fixedTotal += p.left() + p.right();
        if (count++ > 0) {
            fixedTotal += childPadding_;
        }
        flow.push_back({c, w});
    }
    int rest = std::max(0, inner.width() - fixedTotal);
    int x = inner.left();
    int sharesLeft = shares;
    for (const Slot& s : flow) {
        CControlUI* c = s.c;
        const QMargins p = c->GetPadding();
        int w = s.size;
        if (w == 0) {
            const int part = sharesLeft > 1 ? rest / sharesLeft : rest;
            w = std::clamp(c->GetMinWidth() + part, c->GetMinWidth(), c->GetMaxWidth());
            rest -= w - c->GetMinWidth();
            --sharesLeft;
        }
        int h = inner.height() - p.top() - p.bottom();
        const int fh = c->EstimateSize(QSize(w, h)).height();
        if (fh > 0) {
            h = fh;
        }
        h = std::clamp(h, c->GetMinHeight(), c->GetMaxHeight());
        // Children lower than the row are centred in it.
        const int free = inner.height() - p.top() - p.bottom() - h;
        // Only a child with a height of its own is centred; one that would fill the row but is
        // held back by its maximum stays at the top. In a row of 40, a child 20 high starts 10
        // down.
        const int top = inner.top() + p.top() + (fh > 0 && free > 0 ? free / 2 : 0);
        c->SetPos(QRect(x + p.left(), top, w, h));
        x += p.left() + w + p.right() + childPadding_;
    }
    for (CControlUI* c : items_) {
        if (c->IsVisible() && c->IsFloat()) {
            PlaceFloat(c);
        }
    }
}

void CTileLayoutUI::SetColumns(int columns) {
    // At least one column, because SetPos divides by this number.
    columns_ = std::max(1, columns);
    NeedUpdate();
}

// Fills rows from left to right with visible, non-floating children, so hiding one moves the later
// ones up a cell. The height of a row is known only from its members, so rows are measured before
// anything is placed.
void CTileLayoutUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    QRect inner = rect.marginsRemoved(inset_);
    int columns = columns_;
    // A set item width overrides the column count. The last column needs no gap after it, so one
    // gap is added to the width before dividing: 320 wide with items of 100 and gaps of 10 gives
    // 330 / 110 = 3. A box narrower than one item still gets one column.
    if (itemSize_.width() > 0) {
        columns =
            std::max(1, (inner.width() + childPadding_) / (itemSize_.width() + childPadding_));
    }
    std::vector<CControlUI*> flow;
    for (CControlUI* c : items_) {
        if (c->IsVisible() && !c->IsFloat()) {
            flow.push_back(c);
        }
    }
    // Row heights first, to know whether scrolling is needed.
    const int cellW = itemSize_.width() > 0
                          ? itemSize_.width()
                          : (inner.width() - childPadding_ * (columns - 1)) / columns;
    std::vector<int> rowHeights;
    for (size_t i = 0; i < flow.size(); i += static_cast<size_t>(columns)) {
        int h = itemSize_.height();
        for (size_t j = i; j < std::min(flow.size(), i + static_cast<size_t>(columns)); ++j) {
            const QMargins p = flow[j]->GetPadding();
            h = std::max(h, flow[j]->GetFixedHeight() + p.top() + p.bottom());
        }
        // A row in which neither the item size nor any child gives a height is made as high as a
        // cell is wide, so its cells are square.
        rowHeights.push_back(h > 0 ? h : cellW);
    }
    int total = 0;
    for (int h : rowHeights) {
        total += h;
    }
    // Gaps lie between rows only; the max keeps an empty grid from counting -1 of them.
    total += childPadding_ * std::max(0, static_cast<int>(rowHeights.size()) - 1);
    QPoint offset;
    if (vScroll_) {
        offset = ProcessScrollBars(inner, QSize(inner.width(), total));
    }
    int y = inner.top() - offset.y();
    for (size_t row = 0; row < rowHeights.size(); ++row) {
        for (int col = 0; col < columns; ++col) {
            const size_t i = row * static_cast<size_t>(columns) + static_cast<size_t>(col);
            // The last row may be partly filled.
            if (i >= flow.size()) {
                break;
            }
            CControlUI* c = flow[i];
            const QMargins p = c->GetPadding();
            const int x = inner.left() + col * (cellW + childPadding_);
            const int w =
                c->GetFixedWidth() > 0 ? c->GetFixedWidth() : cellW - p.left() - p.right();
            const int h = c->GetFixedHeight() > 0 ? c->GetFixedHeight()
                                                  : rowHeights[row] - p.top() - p.bottom();
            c->SetPos(QRect(x + p.left(), y + p.top(), w, h));
        }
        y += rowHeights[row] + childPadding_;
    }
    for (CControlUI* c : items_) {
        if (c->IsVisible() && c->IsFloat()) {
            PlaceFloat(c);
        }
    }
}

void CTileLayoutUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"columns") {
        SetColumns(ParseLayoutInt(value));
    } else if (name == u"itemsize") {
        itemSize_ = ParseSize(value);
        NeedUpdate();
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- CTabLayoutUI

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// Keeps curSel_ on the right page as pages arrive. Without a preset index the first page added is
// selected. With a preset of 1, page 0 arrives and nothing is selected, then page 1 matches and is
// shown. Inserting at or before the selected page moves its index on: with 2 selected, an
// insertion at 0 makes it 3.
bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) {
        return false;
    }
    if (initialSel_ >= 0 && index == initialSel_) {
        curSel_ = index;
    } else if (curSel_ < 0 && initialSel_ < 0) {
        curSel_ = index;
    } else if (curSel_ >= 0 && index <= curSel_) {
        ++curSel_;
    }
    // Replaces the visibility that the base AddAt left on the new page, so that no more than one
    // page shows.
    for (int i = 0; i < GetCount(); ++i) {
        items_[static_cast<size_t>(i)]->SetInternVisible(IsVisible() && i == curSel_);
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
    // Must be looked up before the removal, after which the control is no longer in the list.
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy)) {
        return false;
    }
    if (index == curSel_) {
        curSel_ = -1;
        // Selects the page that slid into the gap, or the new last one: removing page 2 of 0 to 2
        // selects min(2, 1) = 1. When no page is left the index is -1, SelectItem refuses it and
        // curSel_ stays -1.
        SelectItem(std::min(index, GetCount() - 1));
    } else if (index < curSel_) {
        --curSel_;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    // The preset index is kept, so a refilled layout picks its page by the same rule as the first
    // time.
    curSel_ = -1;
    CContainerUI::RemoveAll();
}

// An invalid index leaves the selection as it was. The chosen page gets its rectangle in the
// layout pass requested here, since SetPos skips the pages that are not selected.
bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    curSel_ = index;
    for (int i = 0; i < GetCount(); ++i) {
        items_[static_cast<size_t>(i)]->SetInternVisible(IsVisible() && i == curSel_);
    }
    NeedUpdate();
    Invalidate();
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
    // A null or foreign control gives -1, which the index version rejects.
    return SelectItem(GetItemIndex(control));
}

void CTabLayoutUI::SetPos(const QRect& rect) {
    CControlUI::SetPos(rect);
    const QRect inner = rect.marginsRemoved(inset_);
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* c = items_[static_cast<size_t>(i)];
        // Set again on each layout, because showing the container may have changed the flags of
        // its pages in the meantime.
        c->SetInternVisible(IsVisible() && i == curSel_);
        if (i == curSel_) {
            c->SetPos(inner.marginsRemoved(c->GetPadding()));
        }
    }
}

void CTabLayoutUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"selectedid") {
        // Works before or after the pages exist: SelectItem fails while the page is absent, and
        // AddAt then uses the stored index when it arrives.
        initialSel_ = value.toInt();
        SelectItem(initialSel_);
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

// ---------------------------------------------------------------- CScrollBarUI

CScrollBarUI::CScrollBarUI(bool horizontal) : horizontal_(horizontal) {
    if (horizontal) {
        fixedHeight_ = 10;
    } else {
        fixedWidth_ = 10;
    }
    visible_ = false;
}

void CScrollBarUI::SetScrollRange(int range) {
    // The new range is stored first, because SetScrollPos clamps to it. Negative ranges count as
    // 0.
    range_ = std::max(0, range);
    if (pos_ > range_) {
        SetScrollPos(range_);
    }
    Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, range_);
    // With an owner, pos_ must not be written here: the owner compares old and new positions to
    // find how far to move its children, and would see no difference. A bar without an owner
    // simply keeps its own value.
    if (owner_) {
        QPoint p = owner_->GetScrollPos();
        if (horizontal_) {
            p.setX(pos);
        } else {
            p.setY(pos);
        }
        owner_->SetScrollPos(p);
    } else {
        pos_ = pos;
    }
    Invalidate();
}

void CScrollBarUI::SetShowButton1(bool show) {
    showButton1_ = show;
    Invalidate();
}
void CScrollBarUI::SetShowButton2(bool show) {
    showButton2_ = show;
    Invalidate();
}

// Buttons are squares with the bar's thickness as their side. A hidden one yields an empty
// rectangle, which contains no point and takes nothing from the track in TrackRect.
QRect CScrollBarUI::Button1Rect() const {
    if (!showButton1_) {
        return QRect();
    }
    return horizontal_ ? QRect(rect_.topLeft(), QSize(rect_.height(), rect_.height()))
                       : QRect(rect_.topLeft(), QSize(rect_.width(), rect_.width()));
}

QRect CScrollBarUI::Button2Rect() const {
    if (!showButton2_) {
        return QRect();
    }
    return horizontal_ ? QRect(rect_.right() + 1 - rect_.height(), rect_.top(), rect_.height(),
                               rect_.height())
                       : QRect(rect_.left(), rect_.bottom() + 1 - rect_.width(), rect_.width(),
                               rect_.width());
}

QRect CScrollBarUI::TrackRect() const {
    QRect r = rect_;
    const QRect b1 = Button1Rect();
    const QRect b2 = Button2Rect();
    if (horizontal_) {
        r.setLeft(r.left() + b1.width());
        r.setRight(r.right() - b2.width());
    } else {
        r.setTop(r.top() + b1.height());
        r.setBottom(r.bottom() - b2.height());
    }
    return r;
}

// The thumb's share of the track equals the visible share of the content. With track 200, page 200
// and range 200 it is 200 * 200 / 400 = 100 long, and position 50 puts it at (200 - 100) * 50 /
// 200 = 25. It is at least 16 long, or the full length of a shorter track, so that it can be
// grabbed.
QRect CScrollBarUI::ThumbRect() const {
    const QRect track = TrackRect();
    const int length = horizontal_ ? track.width() : track.height();
    const int page = pageSize_ > 0 ? pageSize_ : length;
    // Nothing to scroll: the thumb fills the track, and the division by range_ below is avoided.
    if (range_ <= 0 || length <= 0) {
        return track;
    }
    const int thumb = std::max(std::min(length, 16), length * page / (page + range_));
    const int start = (length - thumb) * pos_ / range_;
    return horizontal_ ? QRect(track.left() + start, track.top(), thumb, track.height())
                       : QRect(track.left(), track.top() + start, track.width(), thumb);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    switch (event.type) {
        case UIEvent::ButtonDown:
        // Handled like a press, so that quick repeated clicks on a button or the track each count.
        case UIEvent::DblClick: {
            if (Button1Rect().contains(event.ptMouse)) {
                SetScrollPos(pos_ - lineSize_);
            } else if (Button2Rect().contains(event.ptMouse)) {
                SetScrollPos(pos_ + lineSize_);
            } else if (ThumbRect().contains(event.ptMouse)) {
                dragging_ = true;
                dragStartPos_ = pos_;
                dragStartPt_ = event.ptMouse;
            } else {
                const QRect t = ThumbRect();
                const bool before =
                    horizontal_ ? event.ptMouse.x() < t.left() : event.ptMouse.y() < t.top();
                const int page = std::max(lineSize_, pageSize_ - lineSize_);
                SetScrollPos(before ? pos_ - page : pos_ + page);
            }
            return;
        }
        case UIEvent::MouseMove:
            if (dragging_) {
                const QRect track = TrackRect();
                const QRect t = ThumbRect();
                const int free =
                    horizontal_ ? track.width() - t.width() : track.height() - t.height();
                if (free > 0) {
                    const int moved = horizontal_ ? event.ptMouse.x() - dragStartPt_.x()
                                                  : event.ptMouse.y() - dragStartPt_.y();
                    // The inverse of the thumb placement: with 100 pixels free and a range of 200,
                    // dragging by 25 scrolls by 50. Counting from the start of the drag keeps
                    // rounding errors from adding up and lets the thumb return exactly to where it
                    // was.
                    SetScrollPos(dragStartPos_ + moved * range_ / free);
                }
            }
            return;
        case UIEvent::ButtonUp:
            dragging_ = false;
            Invalidate();
            return;
        default:
            CControlUI::DoEvent(event);
    }
}

void CScrollBarUI::DoPaint(QPainter& painter, const QRect& dirty) {
    if (!rect_.intersects(dirty)) {
        return;
    }
    const QRect track = TrackRect();
    if (!railImage_.isEmpty()) {
        DrawImage(painter, railImage_, track);
    } else if (bkColor_.isValid()) {
        painter.fillRect(track, bkColor_);
    } else {
        const qreal r = (horizontal_ ? track.height() : track.width()) / 2.0;
        DrawRoundRectCached(painter, track, QRectF(track), r, r, QColor(0, 0, 0, 18));
    }
    if (showButton1_) {
        if (!button1_.isEmpty()) {
            DrawImage(painter, button1_, Button1Rect());
        }
    }
    if (showButton2_) {
        if (!button2_.isEmpty()) {
            DrawImage(painter, button2_, Button2Rect());
        }
    }
    // With no range the rail and buttons are still drawn, but no thumb.
    if (range_ <= 0) {
        return;
    }
    const QRect thumb = ThumbRect();
    QString img = thumbNormal_;
    // The pushed image goes before the hot one, and each is used only if set; otherwise the normal
    // image stays. If that is empty too, a rounded shape is drawn.
    if (dragging_ && !thumbPushed_.isEmpty()) {
        img = thumbPushed_;
    } else if (hot_ && !thumbHot_.isEmpty()) {
        img = thumbHot_;
    }
    if (!img.isEmpty()) {
        DrawImage(painter, img, thumb);
    } else {
        QColor c = thumbColor_.isValid() ? thumbColor_ : QColor(0xFF, 0xA7, 0x26);
        if (hot_ || dragging_) {
            c = c.darker(110);
        }
        // The radius shrinks with the one-pixel margin so that the ends stay round: a thumb 10
        // wide is drawn 8 wide with radius 4.
        const qreal r = (horizontal_ ? thumb.height() : thumb.width()) / 2.0;
        DrawRoundRectCached(painter, thumb, QRectF(thumb).adjusted(1, 1, -1, -1), r - 1, r - 1, c);
    }
}

void CScrollBarUI::SetAttribute(const QString& name, const QString& value) {
    if (name == u"linesize") {
        SetLineSize(ParseLayoutInt(value));
    } else if (name == u"range") {
        SetScrollRange(ParseLayoutInt(value));
    } else if (name == u"value") {
        // Clamped to the range in force at this moment, so a range has to be set before the value
        // that needs it.
        SetScrollPos(ParseLayoutInt(value));
    } else if (name == u"showbutton1") {
        SetShowButton1(ParseBool(value));
    } else if (name == u"showbutton2") {
        SetShowButton2(ParseBool(value));
    } else if (name == u"thumbnormalimage") {
        SetThumbNormalImage(value);
    } else if (name == u"thumbhotimage") {
        SetThumbHotImage(value);
    } else if (name == u"thumbpushedimage") {
        SetThumbPushedImage(value);
    } else if (name == u"bknormalimage" || name == u"railimage") {
        SetBkNormalImage(value);
    } else if (name == u"button1normalimage") {
        SetButton1NormalImage(value);
    } else if (name == u"button2normalimage") {
        SetButton2NormalImage(value);
    } else if (name == u"thumbcolor") {
        // An invalid colour makes DoPaint fall back to its built-in one.
        SetThumbColor(ParseColor(value));
    } else if (name == u"visible") {
        // the owner decides
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace vobi
