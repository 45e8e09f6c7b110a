#pragma once

// CPaintManagerUI: one per window. Owns the control tree, paints it into the window's
// Qt widget, routes mouse and keys to controls, sends notifications to the window's
// notifiers, and holds the window's fonts, class defaults and named styles.

#include "ui/formatted_text.h"
#include "ui/image_desc.h"
#include "ui/skin_package.h"
#include "ui/ui_defs.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QLineEdit;

namespace vobi {

class CControlUI;

// Fonts: "宋体", "微软雅黑" and other Chinese system names map to the Chinese face; every
// font lists the child-friendly Latin face (Andika, with IPA) first so English words and
// phonetics use it, and Chinese falls through to WenQuanYi Micro Hei, then Noto Sans CJK SC
// for what the first lacks. The Chinese face is a TrueType one: text in a CFF face (Noto's)
// is blended with gamma tables that cost the first window ~2 ms to build, and its face
// takes longer to open.
QFont MakeUiFont(const QString& family, int pixelSize, bool bold = false, bool italic = false,
                 bool underline = false);
// Fonts defined with shared="true" in any layout, and the default font of windows that
// define none.
void SetSharedFont(int id, const QFont& font);
QFont DefaultUiFont();

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The widget this manager paints into (not owned).
    void Init(QWidget* host);
    QWidget* GetHostWidget() const { return host_; }
    qreal DevicePixelRatio() const;

    // The control tree (owned).
    void AttachRoot(CControlUI* root);
    CControlUI* GetRoot() const { return root_; }

    // Look-up by name: the first control with that name in the order they were added.
    CControlUI* FindControl(const QString& name) const;
    std::vector<CControlUI*> FindControls(const QString& name) const;
    CControlUI* FindControlAt(const QPoint& pt) const;
    bool IsAlive(const CControlUI* control) const { return alive_.contains(control); }

    // Window description from the layout.
    QSize GetInitSize() const { return initSize_; }
    void SetInitSize(QSize s) { initSize_ = s; }
    QSize GetMinInfo() const { return minInfo_; }
    void SetMinInfo(QSize s) { minInfo_ = s; }
    QSize GetMaxInfo() const { return maxInfo_; }
    void SetMaxInfo(QSize s) { maxInfo_ = s; }
    // Caption area: l,t = offsets from the top-left; r,b = the bottom is b pixels from the
    // top (b <= 0: none); r is the right inset.
    QRect GetCaptionRect() const { return caption_; }
    void SetCaptionRect(const QRect& r) { caption_ = r; }
    QMargins GetSizeBox() const { return sizeBox_; }
    void SetSizeBox(const QMargins& m) { sizeBox_ = m; }
    QSize GetRoundCorner() const { return roundCorner_; }
    void SetRoundCorner(QSize s) { roundCorner_ = s; }

    // Fonts by number.
    void AddFont(int id, const QFont& font, bool isDefault);
    QFont GetFont(int id) const;  // -1 or unknown: the default font
    QFont GetDefaultFont() const;
    // Class defaults ("Button" -> attributes) and named styles (style="name").
    using AttributeList = std::vector<std::pair<QString, QString>>;
    void SetDefaultAttributeList(const QString& className, const QString& list);
    void AddDefaultAttributes(const QString& className, const AttributeList& attributes);
    const AttributeList& GetDefaultAttributes(const QString& className) const;
    void SetStyle(const QString& name, const AttributeList& attributes);
    const AttributeList& GetStyle(const QString& name) const;

    // Notifications.
    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, const QString& type, std::uintptr_t wParam = 0,
                    std::intptr_t lParam = 0, bool async = false);

    // Calls into this manager's window on the stack: input events, messages and timers of
    // its widget and notifications of its controls (a notification handler may run a modal
    // window, so this can last long). The window and this manager must outlive them.
    class BusyScope {
    public:
        explicit BusyScope(CPaintManagerUI& pm) : pm_(pm) { ++pm_.busy_; }
        ~BusyScope() { pm_.LeaveBusy(); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CPaintManagerUI& pm_;
    };
    bool IsBusy() const { return busy_ > 0; }
    // Runs `action` from the event queue once no BusyScope of this manager is open; `action`
    // may delete the window and this manager. Dropped when the manager goes first.
    void RunWhenIdle(std::function<void()> action);

    // Focus and pointer state.
    CControlUI* GetFocus() const { return focus_; }
    void SetFocus(CControlUI* control);
    CControlUI* GetHot() const { return hot_; }

    // Layout and painting.
    void NeedUpdate();
    void Invalidate(const QRect& rect);
    void Invalidate();
    void UpdateLayout(bool force = false);  // lays the tree out when something changed
    void Paint(QPainter& painter, const QRect& dirty);
    bool DrawImage(QPainter& painter, const QRect& controlRect, const QString& desc);
    // The SVG pictures the visible controls draw, at the sizes and ratio the next paint asks
    // for them (SkinPackage::SvgImageAt): those of the controls' present states first, then
    // those of their other states. Laid out first when needed.
    std::vector<SvgPictureRequest> SvgPicturesToPrepare();
    QSize ImageSize(const QString& file);
    const TextResources& TextResourcesFor(int controlFont);

    // Input from the host widget. Return true when consumed.
    void OnMousePress(const QPoint& pt, Qt::MouseButton button, int modifiers);
    void OnMouseRelease(const QPoint& pt, Qt::MouseButton button, int modifiers);
    void OnMouseDoubleClick(const QPoint& pt, Qt::MouseButton button, int modifiers);
    void OnMouseMove(const QPoint& pt, int modifiers);
    void OnMouseLeave();
    void OnWheel(const QPoint& pt, int delta, int modifiers);
    bool OnKeyDown(int key, int modifiers, const QString& text);
    QString ToolTipAt(const QPoint& pt) const;
    // A caption-area press that should move the window (no control took it).
    bool IsCaptionPoint(const QPoint& pt) const;
    int SizeBoxEdgesAt(const QPoint& pt) const;  // Qt::Edges

    // Controls removed while an event is being handled are deleted afterwards.
    void AddDelayedCleanup(CControlUI* control);
    void RegisterControl(CControlUI* control);
    void UnregisterControl(CControlUI* control);
    void RenameControl(CControlUI* control, const QString& oldName);

    // Native edit box shown over an edit control while it is edited.
    void SetNativeEdit(QWidget* edit) { nativeEdit_ = edit; }
    QWidget* GetNativeEdit() const { return nativeEdit_; }

private:
    // Lays the tree out when something changed or `force`; true when it did.
    bool LayOut(bool force);
    // A picture description resolved to the picture drawn at one size and pixel ratio.
    struct ResolvedKey {
        QString desc;
        QSize size;
        qreal dpr = 1;
        bool operator==(const ResolvedKey&) const = default;
        friend size_t qHash(const ResolvedKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.desc, k.size.width(), k.size.height(), k.dpr);
        }
    };
    struct ResolvedImage {
        SkinImage image;
        QRectF source;  // the part drawn, in logical pixels of the picture
    };
    const ResolvedImage& ResolveImage(const QString& desc, QSize destSize, qreal dpr);
    // The parsed form of an image description, parsed once.
    const ImageDesc& ParsedImage(const QString& desc);

    void SetHot(CControlUI* control, const QPoint& pt);
    void ReapObjects();
    void LeaveBusy();
    void QueueIdleActions();

    QPointer<QWidget> host_;
    CControlUI* root_ = nullptr;
    QHash<QString, std::vector<CControlUI*>> names_;
    QSet<const CControlUI*> alive_;
    std::vector<CControlUI*> delayed_;
    bool reapQueued_ = false;
    std::vector<INotifyUI*> notifiers_;
    QHash<int, QFont> fonts_;
    int defaultFontId_ = -1;
    QHash<QString, AttributeList> defaults_;
    QHash<QString, AttributeList> styles_;
    QHash<QString, ImageDesc> parsedImages_;
    QHash<ResolvedKey, ResolvedImage> resolved_;
    quint64 resolvedGeneration_ = 0;
    TextResources textRes_;
    int textResFont_ = -1;

    QSize initSize_;
    QSize minInfo_;
    QSize maxInfo_;
    QRect caption_;
    QMargins sizeBox_;
    QSize roundCorner_;

    CControlUI* focus_ = nullptr;
    CControlUI* hot_ = nullptr;
    CControlUI* captured_ = nullptr;
    QPoint lastMouse_;
    bool needLayout_ = true;
    bool inLayout_ = false;
    QSize laidOutSize_;
    QPointer<QWidget> nativeEdit_;
    int busy_ = 0;
    std::vector<std::function<void()>> idleActions_;
    bool idleQueued_ = false;
    std::unique_ptr<QObject> idleContext_;  // pending idle runs end with the manager
};

}  // namespace vobi
