/*
 * Runs a window's tree of controls: it finds controls by name or point, lays the tree out, paints
 * it with cached pictures, and turns host mouse and key input into control events. Input goes to
 * the focused, hovered or captured control, and messages go out to the registered notifiers.
 * Handlers may destroy controls or the window itself, so pointers are checked again after events,
 * removed controls are deleted later, and idle actions wait until no busy scope is open. A layout
 * is made on demand before painting or hit testing. Without a host widget, deferred work runs at
 * once.
 */
#include "ui/paint_manager.h"

#include "ui/control.h"
#include "ui/list.h"
#include "ui/skin_package.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace vobi {

// ---------------------------------------------------------------- fonts

namespace {

// One table for the whole process, created on first use; GetFont consults it after the manager's
// own fonts.
QHash<int, QFont>& SharedFonts() {
    static QHash<int, QFont> fonts;
    return fonts;
}

// An empty result means "use the built-in families". The listed Chinese faces match in any letter
// case, so "simsun" gives an empty string while "Arial" comes back unchanged.
QString MapFamily(const QString& family) {
    static const QStringList chinese = {
        QStringLiteral("宋体"),
        QStringLiteral("微软雅黑"),
        QStringLiteral("黑体"),
        QStringLiteral("新宋体"),
        QStringLiteral("SimSun"),
        QStringLiteral("SimHei"),
        QStringLiteral("Microsoft YaHei"),
        QStringLiteral("NSimSun"),
    };
    if (family.isEmpty() || chinese.contains(family, Qt::CaseInsensitive)) {
        return QString();
    }
    return family;
}

}  // namespace

// Builds a fallback chain: Qt takes a glyph from the first family that has it, so the order
// matters. For "SimSun" at size 0, the mapped name is empty, the chain starts with Andika and the
// size becomes 14 pixels.
QFont MakeUiFont(const QString& family, int pixelSize, bool bold, bool italic, bool underline) {
    QFont f;
    QStringList families;
    const QString mapped = MapFamily(family);
    if (!mapped.isEmpty()) {
        families << mapped;
    }
    if (!families.contains(QStringLiteral("Andika"))) {
        families << QStringLiteral("Andika");
    }
    families << QStringLiteral("WenQuanYi Micro Hei") << QStringLiteral("Noto Sans CJK SC")
             << QStringLiteral("Noto Color Emoji");
    f.setFamilies(families);
    f.setPixelSize(pixelSize > 0 ? pixelSize : 14);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void SetSharedFont(int id, const QFont& font) {
    SharedFonts().insert(id, font);
}

QFont DefaultUiFont() {
    static const QFont f = MakeUiFont(QString(), 14);
    return f;
}

// ---------------------------------------------------------------- manager

CPaintManagerUI::CPaintManagerUI() {
    // A negative id stands for the font of the control last passed to TextResourcesFor, which is
    // why that call must come before the text is measured or drawn.
    textRes_.font = [this](int id) { return GetFont(id < 0 ? textResFont_ : id); };
    textRes_.imageSize = [this](const QString& file) { return ImageSize(file); };
    textRes_.drawImage = [this](QPainter& p, const QString& file, const QRect& source,
                                const QRect& dest) {
        const SkinImage img = SkinPackage::Instance().Image(file, DevicePixelRatio());
        if (img.isNull()) {
            return;
        }
        // `source` is in logical pixels but drawPixmap reads the pixmap in its own pixels: at a
        // ratio of 2, x = 10 becomes 20.
        const qreal scale = img.pixmap.devicePixelRatio();
        const QRectF src(source.x() * scale, source.y() * scale, source.width() * scale,
                         source.height() * scale);
        p.drawPixmap(QRectF(dest), img.pixmap, src);
    };
}

CPaintManagerUI::~CPaintManagerUI() {
    // The root and the input pointers are cleared before any control is deleted, so code reached
    // from the destructors cannot find the dying tree through them. Controls waiting for cleanup
    // go first.
    CControlUI* root = root_;
    root_ = nullptr;
    focus_ = hot_ = captured_ = nullptr;
    ReapObjects();
    delete root;
}

void CPaintManagerUI::Init(QWidget* host) {
    host_ = host;
}

qreal CPaintManagerUI::DevicePixelRatio() const {
    return host_ ? host_->devicePixelRatioF() : 1.0;
}

// The manager owns the root: attaching another one deletes the old tree, and null leaves the
// window empty. Attaching the current root again does nothing, which keeps it from being deleted
// and then used.
void CPaintManagerUI::AttachRoot(CControlUI* root) {
    if (root_ == root) {
        return;
    }
    if (root_) {
        CControlUI* old = root_;
        root_ = nullptr;
        focus_ = hot_ = captured_ = nullptr;
        delete old;
    }
    root_ = root;
    if (root_) {
        root_->SetManager(this, nullptr);
    }
    NeedUpdate();
}

// Several controls may share a name; the one that has been filed under it longest wins. Null when
// there is none.
CControlUI* CPaintManagerUI::FindControl(const QString& name) const {
    auto it = names_.find(name);
    if (it == names_.end() || it->empty()) {
        return nullptr;
    }
    return it->front();
}

std::vector<CControlUI*> CPaintManagerUI::FindControls(const QString& name) const {
    return names_.value(name);
}

CControlUI* CPaintManagerUI::FindControlAt(const QPoint& pt) const {
    return root_ ? root_->FindControlAt(pt) : nullptr;
}

// Named and unnamed controls alike enter alive_, while the name index holds just the named ones.
void CPaintManagerUI::RegisterControl(CControlUI* control) {
    alive_.insert(control);
    if (!control->GetName().isEmpty()) {
        names_[control->GetName()].push_back(control);
    }
}

// The control must still carry the name it was filed under, since its index entry is found through
// that name. Focus, hover and capture are dropped silently, without leave or focus events, as the
// control is going away.
void CPaintManagerUI::UnregisterControl(CControlUI* control) {
    alive_.remove(control);
    if (!control->GetName().isEmpty()) {
        auto it = names_.find(control->GetName());
        if (it != names_.end()) {
            auto& v = *it;
            v.erase(std::remove(v.begin(), v.end(), control), v.end());
            if (v.empty()) {
                // Empty lists are removed, so a name that is no longer used leaves no entry
                // behind.
                names_.erase(it);
            }
        }
    }
    if (focus_ == control) {
        focus_ = nullptr;
    }
    if (hot_ == control) {
        hot_ = nullptr;
    }
    if (captured_ == control) {
        captured_ = nullptr;
    }
}

// Called when the control already has its new name: the old one is passed in to find the previous
// entry, and the new one is read from the control. Either may be empty. A renamed control goes to
// the end of its new name's list.
void CPaintManagerUI::RenameControl(CControlUI* control, const QString& oldName) {
    if (!oldName.isEmpty()) {
        auto it = names_.find(oldName);
        if (it != names_.end()) {
            auto& v = *it;
            v.erase(std::remove(v.begin(), v.end(), control), v.end());
            if (v.empty()) {
                names_.erase(it);
            }
        }
    }
    if (!control->GetName().isEmpty()) {
        names_[control->GetName()].push_back(control);
    }
}

// Removes a control that may be in the middle of handling its own event. With a host, the delete
// waits for the event loop; without one it happens before this returns, so the caller must not use
// the control afterwards.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
    // Detach the whole subtree now so look-ups and events no longer find it.
    control->Visit([this](CControlUI* c) {
        UnregisterControl(c);
        return true;
    });
    control->SetInternVisible(false);
    control->manager_ = nullptr;
    control->Visit([](CControlUI* c) {
        c->manager_ = nullptr;
        return true;
    });
    delayed_.push_back(control);
    if (!reapQueued_ && host_) {
        // One timer serves the whole batch: controls added before it fires just join the list.
        reapQueued_ = true;
        QTimer::singleShot(0, host_, [this]() { ReapObjects(); });
    } else if (!host_) {
        ReapObjects();
    }
}

void CPaintManagerUI::ReapObjects() {
    reapQueued_ = false;
    std::vector<CControlUI*> items;
    // Deleting a control may queue further ones. Taking the list over first keeps this loop's
    // iterators valid, and since the flag is already reset, such late arrivals get a timer of
    // their own.
    items.swap(delayed_);
    for (CControlUI* c : items) {
        delete c;
    }
}

void CPaintManagerUI::AddFont(int id, const QFont& font, bool isDefault) {
    fonts_.insert(id, font);
    if (isDefault) {
        defaultFontId_ = id;
    }
}

// Looks in the manager's own fonts, then in the shared ones, then falls back to the default. A
// window can thus override a shared id; a negative or unknown id gives the default font.
QFont CPaintManagerUI::GetFont(int id) const {
    if (id >= 0) {
        auto it = fonts_.find(id);
        if (it != fonts_.end()) {
            return *it;
        }
        auto shared = SharedFonts().find(id);
        if (shared != SharedFonts().end()) {
            return *shared;
        }
    }
    return GetDefaultFont();
}

// A negative defaultFontId_ means that no default was chosen; then, or when the id has no font,
// the built-in 14-pixel font is used.
QFont CPaintManagerUI::GetDefaultFont() const {
    if (defaultFontId_ >= 0) {
        auto it = fonts_.find(defaultFontId_);
        if (it != fonts_.end()) {
            return *it;
        }
    }
    return DefaultUiFont();
}

void CPaintManagerUI::SetDefaultAttributeList(const QString& className, const QString& list) {
    AddDefaultAttributes(className, ParseAttributeList(list));
}

void CPaintManagerUI::AddDefaultAttributes(const QString& className,
                                           const AttributeList& attributes) {
    // New attributes are appended, not merged: a repeated attribute stays in the list twice, the
    // later one behind the earlier. SetStyle, by contrast, replaces the whole list.
    AttributeList& v = defaults_[className];
    v.insert(v.end(), attributes.begin(), attributes.end());
}

const CPaintManagerUI::AttributeList& CPaintManagerUI::GetDefaultAttributes(
    const QString& className) const {
    // Unknown classes share this static empty list, so a reference can be returned without adding
    // an entry. A reference to a real entry should be used before the table changes.
    static const AttributeList empty;
    auto it = defaults_.find(className);
    return it == defaults_.end() ? empty : *it;
}

void CPaintManagerUI::SetStyle(const QString& name, const AttributeList& attributes) {
    styles_.insert(name, attributes);
}

const CPaintManagerUI::AttributeList& CPaintManagerUI::GetStyle(const QString& name) const {
    static const AttributeList empty;
    auto it = styles_.find(name);
    return it == styles_.end() ? empty : *it;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    // A notifier added twice is still told once per message.
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) {
        notifiers_.push_back(notifier);
    }
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), notifier), notifiers_.end());
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    // Without a host there is no event loop to rely on, so an asynchronous message is delivered at
    // once.
    if (async && host_) {
        TNotifyUI copy = msg;
        // The message is copied because the caller's object is gone by then. Tying the timer to
        // the host drops the message if the host is destroyed first.
        QTimer::singleShot(0, host_, [this, copy]() mutable {
            // The sender may have been destroyed while the message waited; messages without a
            // sender are still delivered.
            if (!copy.pSender || IsAlive(copy.pSender)) {
                SendNotify(copy, false);
            }
        });
        return;
    }
    msg.ptMouse = lastMouse_;
    // Holds back the idle actions during delivery, so that an action which deletes this manager
    // cannot run under the loop below.
    const BusyScope busy(*this);
    // A notifier may remove itself (a window closing); iterate over a copy.
    const std::vector<INotifyUI*> list = notifiers_;
    for (INotifyUI* n : list) {
        // An earlier notifier may have removed this one, whose pointer in the copied list could
        // then be dangling.
        if (std::find(notifiers_.begin(), notifiers_.end(), n) == notifiers_.end()) {
            continue;
        }
        n->Notify(msg);
        // Once the sender is gone, msg.pSender dangles, so the remaining notifiers are not called.
        if (msg.pSender && !IsAlive(msg.pSender)) {
            break;
        }
    }
}

void CPaintManagerUI::LeaveBusy() {
    // Scopes nest: going from 2 to 1 starts nothing, and going from 1 to 0 queues the waiting
    // actions.
    if (--busy_ == 0 && !idleActions_.empty()) {
        QueueIdleActions();
    }
}

// Inside a busy scope the action just waits, as LeaveBusy queues it later; outside one it is
// queued right away. With no host, that means it runs before this returns.
void CPaintManagerUI::RunWhenIdle(std::function<void()> action) {
    idleActions_.push_back(std::move(action));
    if (busy_ == 0) {
        QueueIdleActions();
    }
}

void CPaintManagerUI::QueueIdleActions() {
    // The timer already pending takes over whatever is in the list when it fires.
    if (idleQueued_) {
        return;
    }
    if (!host_) {
        std::vector<std::function<void()>> actions;
        actions.swap(idleActions_);
        for (auto& action : actions) {
            action();
        }
        return;
    }
    idleQueued_ = true;
    // Queued rather than run here: the caller that closed the last scope still uses the
    // manager on its way out. Not queued to the host widget: its events open a scope.
    if (!idleContext_) {
        // Owned by the manager, so destroying the manager also cancels the pending timer and its
        // captured `this`.
        idleContext_ = std::make_unique<QObject>();
    }
    QTimer::singleShot(0, idleContext_.get(), [this]() {
        // Reset before anything else, so that both the end of a newly opened scope and the actions
        // themselves can queue another round.
        idleQueued_ = false;
        if (busy_ > 0) {
            return;  // a scope opened meanwhile; its end queues the actions again
        }
        std::vector<std::function<void()>> actions;
        actions.swap(idleActions_);
        // An action may delete this manager: touch nothing of it from here on.
        for (auto& action : actions) {
            action();
        }
    });
}

void CPaintManagerUI::SendNotify(CControlUI* control, const QString& type, std::uintptr_t wParam,
                                 std::intptr_t lParam, bool async) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == focus_) {
        return;
    }
    // A control that cannot take the focus leaves the present focus as it is; null clears it.
    if (control &&
        (!IsAlive(control) || !control->IsReallyVisible() || !control->IsReallyEnabled())) {
        return;
    }
    CControlUI* old = focus_;
    // Cleared before KillFocus is sent, so a handler that asks sees no focused control, and
    // clearing the focus again from there does nothing.
    focus_ = nullptr;
    if (old && IsAlive(old)) {
        TEventUI e;
        e.type = UIEvent::KillFocus;
        e.pSender = old;
        old->DoEvent(e);
    }
    // The KillFocus handler may have destroyed the new control, hence the second check.
    if (control && IsAlive(control)) {
        focus_ = control;
        TEventUI e;
        e.type = UIEvent::SetFocus;
        e.pSender = control;
        control->DoEvent(e);
        SendNotify(control, QStringLiteral("setfocus"));
    }
}

void CPaintManagerUI::NeedUpdate() {
    // Controls being placed by LayOut may ask for an update; accepting that would mark the layout
    // stale again each time it was made.
    if (inLayout_) {
        return;
    }
    needLayout_ = true;
    if (host_) {
        host_->update();
    }
}

void CPaintManagerUI::Invalidate(const QRect& rect) {
    // Positions are still changing during a layout, so requests for part of the window are
    // dropped; whoever ran the layout repaints as needed.
    if (host_ && !inLayout_) {
        host_->update(rect);
    }
}

void CPaintManagerUI::Invalidate() {
    if (host_) {
        host_->update();
    }
}

bool CPaintManagerUI::LayOut(bool force) {
    if (!root_) {
        return false;
    }
    const QSize size = host_ ? host_->size() : initSize_;
    // The size is compared too, so resizing the host triggers a new layout without a call to
    // NeedUpdate. Returns true when the tree was placed anew, which tells the callers whether a
    // repaint is due.
    if (!force && !needLayout_ && size == laidOutSize_) {
        return false;
    }
    inLayout_ = true;
    needLayout_ = false;
    laidOutSize_ = size;
    root_->SetPos(QRect(QPoint(0, 0), size));
    inLayout_ = false;
    return true;
}

void CPaintManagerUI::UpdateLayout(bool force) {
    if (LayOut(force) && host_) {
        host_->update();
    }
}

void CPaintManagerUI::Paint(QPainter& painter, const QRect& dirty) {
    // A layout made by this paint is painted by it when it covers the whole window (a window's
    // first paint): only a partial paint leaves the rest of the window to repaint.
    if (LayOut(false) && host_ && !dirty.contains(host_->rect())) {
        host_->update();
    }
    if (root_) {
        root_->DoPaint(painter, dirty);
    }
}

QSize CPaintManagerUI::ImageSize(const QString& file) {
    return SkinPackage::Instance().ImageSize(file);
}

// The returned object is shared by all controls of this manager: its fallback font is that of the
// latest call, so finish with it before asking for another control.
const TextResources& CPaintManagerUI::TextResourcesFor(int controlFont) {
    textResFont_ = controlFont;
    return textRes_;
}

namespace {

// Draws `src` (logical rectangle of the picture) into `dst` with nine-patch corners.
void DrawNinePatch(QPainter& p, const QPixmap& pm, const QRectF& src, const QRectF& dst,
                   const QMargins& c, bool hole) {
    // Corners keep their size and the strips between them stretch. With a 30x30 source, corners of
    // 10 and a 100x50 target, the 10x10 middle is stretched to 80x30.
    const qreal s = pm.devicePixelRatio();
    auto piece = [&](qreal dx, qreal dy, qreal dw, qreal dh, qreal sx, qreal sy, qreal sw,
                     qreal sh) {
        // A target narrower than its two side margins gives a negative middle width; such pieces
        // are skipped and just the corners remain.
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
            return;
        }
        p.drawPixmap(QRectF(dx, dy, dw, dh), pm, QRectF(sx * s, sy * s, sw * s, sh * s));
    };
    const qreal l = c.left(), t = c.top(), r = c.right(), b = c.bottom();
    const qreal sx = src.x(), sy = src.y(), sw = src.width(), sh = src.height();
    const qreal dx = dst.x(), dy = dst.y(), dw = dst.width(), dh = dst.height();
    const qreal mw = sw - l - r, mh = sh - t - b, dmw = dw - l - r, dmh = dh - t - b;
    piece(dx, dy, l, t, sx, sy, l, t);
    piece(dx + l, dy, dmw, t, sx + l, sy, mw, t);
    piece(dx + dw - r, dy, r, t, sx + sw - r, sy, r, t);
    piece(dx, dy + t, l, dmh, sx, sy + t, l, mh);
    // With `hole`, the middle is left unpainted and what lies under it shows through.
    if (!hole) {
        piece(dx + l, dy + t, dmw, dmh, sx + l, sy + t, mw, mh);
    }
    piece(dx + dw - r, dy + t, r, dmh, sx + sw - r, sy + t, r, mh);
    piece(dx, dy + dh - b, l, b, sx, sy + sh - b, l, b);
    piece(dx + l, dy + dh - b, dmw, b, sx + l, sy + sh - b, mw, b);
    piece(dx + dw - r, dy + dh - b, r, b, sx + sw - r, sy + sh - b, r, b);
}

}  // namespace

const CPaintManagerUI::ResolvedImage& CPaintManagerUI::ResolveImage(const QString& desc,
                                                                    QSize destSize, qreal dpr) {
    SkinPackage& skin = SkinPackage::Instance();
    const quint64 generation = skin.Generation();
    // Cached pictures belong to one skin generation, and the limit of 4000 entries bounds memory.
    // As a later call may empty or grow the table, use the returned reference before resolving
    // another picture.
    if (generation != resolvedGeneration_ || resolved_.size() > 4000) {
        resolved_.clear();  // another skin, or sizes that came and went while resizing
        resolvedGeneration_ = generation;
    }
    const ResolvedKey key{desc, destSize, dpr};
    auto it = resolved_.constFind(key);
    if (it != resolved_.constEnd()) {
        return *it;
    }
    const ImageDesc& d = ParsedImage(desc);
    ResolvedImage r;
    if (d.valid) {
        if (d.DrawnAtShownSize() && skin.IsSvg(d.file)) {
            r.image = skin.SvgImageAt(d.file, destSize, dpr);
        }
        // Covers ordinary pictures as well as an SVG that could not be rendered at the requested
        // size.
        if (r.image.isNull()) {
            r.image = skin.Image(d.file, dpr, d.fullPath);
        }
        if (!r.image.isNull()) {
            QRectF src =
                d.hasSource ? QRectF(d.source) : QRectF(QPointF(0, 0), QSizeF(r.image.size));
            // Keeps the source inside the picture: a source 50 wide starting at x = 10 in a
            // picture 40 wide is cut to 30.
            r.source = src.intersected(QRectF(QPointF(0, 0), QSizeF(r.image.size)));
        }
    }
    // Failures are stored as well, as a null image, so an invalid or absent picture is not looked
    // up again on each paint.
    return *resolved_.insert(key, r);
}

const ImageDesc& CPaintManagerUI::ParsedImage(const QString& desc) {
    // Parsing depends on the text alone, so this table, unlike the resolved pictures, survives a
    // change of skin.
    auto parsed = parsedImages_.find(desc);
    if (parsed == parsedImages_.end()) {
        parsed = parsedImages_.insert(desc, ParseImageDesc(desc));
    }
    return *parsed;
}

std::vector<SvgPictureRequest> CPaintManagerUI::SvgPicturesToPrepare() {
    std::vector<SvgPictureRequest> requests;
    if (!root_) {
        return requests;
    }
    // Picture sizes come from control positions, which must be current before they are read.
    LayOut(false);
    SkinPackage& skin = SkinPackage::Instance();
    const qreal dpr = DevicePixelRatio();
    // Pictures that controls list as secondary are gathered apart and appended at the end, so the
    // ones shown now are prepared first.
    std::vector<SvgPictureRequest> later;
    auto add = [&](const QStringList& descs, const QRect& controlRect,
                   std::vector<SvgPictureRequest>& into) {
        for (const QString& desc : descs) {
            if (desc.isEmpty()) {
                continue;
            }
            const ImageDesc& d = ParsedImage(desc);
            if (!d.DrawnAtShownSize()) {
                continue;  // ResolveImage renders no SVG source for it
            }
            const QSize size = d.Placed(controlRect).size();
            SvgPictureRequest request{d.file, size, dpr};
            // Both lists are searched, so controls sharing a picture at the same size and ratio
            // produce one request.
            if (size.isEmpty() || !skin.IsSvg(d.file) ||
                std::find(requests.begin(), requests.end(), request) != requests.end() ||
                std::find(later.begin(), later.end(), request) != later.end()) {
                continue;
            }
            into.push_back(std::move(request));
        }
    };
    root_->Visit([&](CControlUI* control) {
        if (control->IsReallyVisible()) {
            QStringList now, others;
            control->ListPictures(now, others);
            add(now, control->GetPos(), requests);
            add(others, control->GetPos(), later);
        }
        return true;
    });
    requests.insert(requests.end(), later.begin(), later.end());
    return requests;
}

// Returns false when nothing was drawn: an invalid description, an empty explicit target, or no
// usable picture.
bool CPaintManagerUI::DrawImage(QPainter& painter, const QRect& controlRect, const QString& desc) {
    const ImageDesc& d = ParsedImage(desc);
    if (!d.valid) {
        return false;
    }
    const QRect dest = d.Placed(controlRect);
    if (d.hasDest && dest.isEmpty()) {
        return false;
    }
    // The picture for this size, found once: looking pictures up by name on every paint
    // costs more than drawing them.
    const ResolvedImage& r = ResolveImage(desc, dest.size(), DevicePixelRatio());
    if (r.image.isNull() || r.source.isEmpty()) {
        return false;
    }
    const QRectF& src = r.source;
    const bool fade = d.fade < 255;
    if (fade) {
        painter.save();
        // Multiplies with the opacity already set: a fade of 51 is 0.2, and on a painter at 0.5 it
        // gives 0.1. The save and restore keep this from affecting later drawing.
        painter.setOpacity(painter.opacity() * d.fade / 255.0);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!d.corner.isNull()) {
        DrawNinePatch(painter, r.image.pixmap, src, QRectF(dest), d.corner, d.hole);
    } else {
        const qreal s = r.image.pixmap.devicePixelRatio();
        painter.drawPixmap(QRectF(dest), r.image.pixmap,
                           QRectF(src.x() * s, src.y() * s, src.width() * s, src.height() * s));
    }
    if (fade) {
        painter.restore();
    }
    return true;
}

// ---------------------------------------------------------------- input

void CPaintManagerUI::SetHot(CControlUI* control, const QPoint& pt) {
    if (control == hot_) {
        return;
    }
    // Finds the nearest list item, starting with the control itself, and repaints it, so an item
    // is refreshed when the pointer enters or leaves something inside it.
    auto invalidateItems = [](CControlUI* c) {
        for (; c; c = c->GetParent()) {
            if (dynamic_cast<IListItemUI*>(c)) {
                c->Invalidate();
                break;
            }
        }
    };
    CControlUI* old = hot_;
    // Set before the events go out, so handlers already see the new hover. The old control gets
    // its leave before the new one gets its enter.
    hot_ = control;
    if (old && IsAlive(old)) {
        TEventUI e;
        e.type = UIEvent::MouseLeave;
        e.pSender = old;
        e.ptMouse = pt;
        old->DoEvent(e);
        invalidateItems(old);
    }
    if (control && IsAlive(control)) {
        TEventUI e;
        e.type = UIEvent::MouseEnter;
        e.pSender = control;
        e.ptMouse = pt;
        control->DoEvent(e);
        invalidateItems(control);
    }
    if (host_) {
        // The hand marks enabled controls that take clicks; edits and scroll bars keep the arrow
        // although they take them too.
        const bool hand = control && control->IsReallyEnabled() && control->TakesCaptionClicks() &&
                          control->GetClass() != u"Edit" && control->GetClass() != u"RichEdit" &&
                          control->GetClass() != u"ScrollBar";
        host_->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

bool CPaintManagerUI::IsCaptionPoint(const QPoint& pt) const {
    if (caption_.bottom() <= 0 || !host_) {
        return false;
    }
    // Left and right are insets from the window's sides, top and bottom are rows. With a host 800
    // wide and left 10, top 0, right 60, bottom 30, the area starts at x = 10 and is 730 wide and
    // 30 high.
    const QRect area(caption_.left(), caption_.top(),
                     host_->width() - caption_.left() - caption_.right(),
                     caption_.bottom() - caption_.top());
    if (!area.contains(pt)) {
        return false;
    }
    CControlUI* c = FindControlAt(pt);
    // A control that takes clicks wins over the caption, so buttons placed there still work.
    return !c || !c->TakesCaptionClicks();
}

int CPaintManagerUI::SizeBoxEdgesAt(const QPoint& pt) const {
    if (!host_ || sizeBox_.isNull() || host_->isMaximized()) {
        return 0;
    }
    // Edges combine at the corners. In an 800x600 window with margins of 4, (2, 2) gives left and
    // top, while x = 796 is the first column of the right edge.
    int edges = 0;
    if (pt.x() < sizeBox_.left()) {
        edges |= Qt::LeftEdge;
    }
    if (pt.x() >= host_->width() - sizeBox_.right()) {
        edges |= Qt::RightEdge;
    }
    if (pt.y() < sizeBox_.top()) {
        edges |= Qt::TopEdge;
    }
    if (pt.y() >= host_->height() - sizeBox_.bottom()) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void CPaintManagerUI::OnMousePress(const QPoint& pt, Qt::MouseButton button, int modifiers) {
    // Hit testing needs current positions, and a layout may still be pending.
    UpdateLayout();
    lastMouse_ = pt;
    CControlUI* c = FindControlAt(pt);
    if (!c || !c->IsReallyEnabled()) {
        // A press on nothing usable also ends editing, except while nativeEdit_ is set.
        if (focus_ && nativeEdit_ == nullptr) {
            SetFocus(nullptr);
        }
        return;
    }
    // A press elsewhere ends editing.
    if (focus_ && focus_ != c) {
        SetFocus(c->WantsFocus() ? c : nullptr);
    } else if (c->WantsFocus() && focus_ != c) {
        SetFocus(c);
    }
    // Moving the focus runs handlers, which may have destroyed the pressed control.
    if (!IsAlive(c)) {
        return;
    }
    TEventUI e;
    e.type = button == Qt::RightButton ? UIEvent::RButtonDown : UIEvent::ButtonDown;
    e.pSender = c;
    e.ptMouse = pt;
    e.modifiers = modifiers;
    if (button == Qt::LeftButton) {
        // From here on, moves and the release go to this control even when the pointer leaves it.
        // It is set before the event, so that if the handler destroys the control, unregistering
        // clears the capture.
        captured_ = c;
    }
    c->DoEvent(e);
}

void CPaintManagerUI::OnMouseRelease(const QPoint& pt, Qt::MouseButton button, int modifiers) {
    lastMouse_ = pt;
    // Other buttons act on the press alone and take no capture, so their release has nothing to
    // finish.
    if (button != Qt::LeftButton) {
        return;
    }
    CControlUI* c = captured_;
    // Ended before the event is sent, so a handler that opens another window or moves the pointer
    // does not find the drag still active.
    captured_ = nullptr;
    if (!c || !IsAlive(c)) {
        return;
    }
    TEventUI e;
    e.type = UIEvent::ButtonUp;
    e.pSender = c;
    e.ptMouse = pt;
    e.modifiers = modifiers;
    c->DoEvent(e);
}

void CPaintManagerUI::OnMouseDoubleClick(const QPoint& pt, Qt::MouseButton button, int modifiers) {
    lastMouse_ = pt;
    if (button != Qt::LeftButton) {
        return;
    }
    CControlUI* c = FindControlAt(pt);
    if (!c || !c->IsReallyEnabled()) {
        return;
    }
    TEventUI e;
    e.type = UIEvent::DblClick;
    e.pSender = c;
    e.ptMouse = pt;
    e.modifiers = modifiers;
    // Captured as on a press, so the release that follows the double click reaches the same
    // control.
    captured_ = c;
    c->DoEvent(e);
}

void CPaintManagerUI::OnMouseMove(const QPoint& pt, int modifiers) {
    lastMouse_ = pt;
    // During a drag the captured control gets the moves and the hover stays unchanged, whatever
    // lies under the pointer.
    if (captured_ && IsAlive(captured_)) {
        TEventUI e;
        e.type = UIEvent::MouseMove;
        e.pSender = captured_;
        e.ptMouse = pt;
        e.modifiers = modifiers;
        captured_->DoEvent(e);
        return;
    }
    CControlUI* c = FindControlAt(pt);
    SetHot(c, pt);
    // The leave and enter handlers run by SetHot may have destroyed the control.
    if (c && IsAlive(c)) {
        TEventUI e;
        e.type = UIEvent::MouseMove;
        e.pSender = c;
        e.ptMouse = pt;
        e.modifiers = modifiers;
        c->DoEvent(e);
    }
}

void CPaintManagerUI::OnMouseLeave() {
    // During a drag, leaving the window keeps the hover, since the captured control is still
    // receiving moves.
    if (!captured_) {
        SetHot(nullptr, lastMouse_);
    }
}

void CPaintManagerUI::OnWheel(const QPoint& pt, int delta, int modifiers) {
    // The wheel follows the pointer, not the focus, and is also sent to disabled controls, unlike
    // a press.
    CControlUI* c = FindControlAt(pt);
    if (!c) {
        return;
    }
    TEventUI e;
    e.type = UIEvent::ScrollWheel;
    e.pSender = c;
    e.ptMouse = pt;
    e.wheelDelta = delta;
    e.modifiers = modifiers;
    c->DoEvent(e);
}

bool CPaintManagerUI::OnKeyDown(int key, int modifiers, const QString& text) {
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Sent before the focus moves, so the sender is the control being left, or null when none
        // had the focus.
        SendNotify(focus_, QStringLiteral("tab"), static_cast<std::uintptr_t>(key));
        // Move the focus to the next control that takes it.
        std::vector<CControlUI*> order;
        if (root_) {
            root_->Visit([&](CControlUI* c) {
                if (c->WantsFocus() && c->IsKeyboardEnabled() && c->IsReallyVisible() &&
                    c->IsReallyEnabled() &&
                    (c->GetClass() == u"Edit" || c->GetClass() == u"RichEdit")) {
                    order.push_back(c);
                }
                return true;
            });
        }
        // Tab counts as handled even when there is no edit to move to.
        if (order.empty()) {
            return true;
        }
        auto it = std::find(order.begin(), order.end(), focus_);
        // When the focus is outside the list, both Tab and Backtab start at the first edit.
        size_t idx = 0;
        if (it != order.end()) {
            const size_t cur = static_cast<size_t>(it - order.begin());
            // Wraps at both ends. With three edits, Backtab from 0 gives (0 + 3 - 1) % 3 = 2 and
            // Tab from 2 gives 0; adding the size first keeps the unsigned index from going below
            // zero.
            idx = key == Qt::Key_Backtab ? (cur + order.size() - 1) % order.size()
                                         : (cur + 1) % order.size();
        }
        SetFocus(order[idx]);
        return true;
    }
    CControlUI* target = focus_;
    if (!target || !IsAlive(target)) {
        return false;
    }
    TEventUI e;
    e.type = UIEvent::KeyDown;
    e.pSender = target;
    e.key = key;
    e.modifiers = modifiers;
    e.text = text;
    target->DoEvent(e);
    // True means that the key was delivered to the focused control, not that the control used it.
    return true;
}

QString CPaintManagerUI::ToolTipAt(const QPoint& pt) const {
    // Walks up from the innermost control, so a child without a tip shows that of its nearest
    // parent that has one.
    for (CControlUI* c = FindControlAt(pt); c; c = c->GetParent()) {
        if (!c->GetToolTip().isEmpty()) {
            return c->GetToolTip();
        }
    }
    return QString();
}

}  // namespace vobi
