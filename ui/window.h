#pragma once

// WindowImplBase: the base of every window. A window names its class and its layout file,
// receives notifications from its controls (Notify), custom messages, timers and keys
// (HandleMessage), and can be run modally. See ui/README.md for a complete example.

#include "ui/container.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/ui_defs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QEventLoop;
class QTimer;

namespace vobi {

enum class WindowStyle {
    Dialog,  // a dialog above its parent, not in the task bar
    Frame,   // a main window with a task-bar entry
    Popup,   // a menu or notice: above everything, no task-bar entry
};

class WindowImplBase : public INotifyUI, public IDialogBuilderCallback {
public:
    WindowImplBase();
    ~WindowImplBase() override;
    WindowImplBase(const WindowImplBase&) = delete;
    WindowImplBase& operator=(const WindowImplBase&) = delete;

    // ---- what a window supplies
    virtual QString GetWindowClassName() const = 0;
    virtual QString GetSkinFolder() const { return QStringLiteral("skin/"); }
    virtual QString GetSkinFile() const = 0;
    // Controls of classes the library does not know, while the layout is built.
    CControlUI* CreateControl(const QString& className) override;
    // Called after the layout is built and laid out, before "windowinit" is sent.
    virtual void InitWindow() {}
    // Notifications of the controls. The default closes the window for "btnClose" /
    // "closebtn" (result 0) and minimises for "btnMin" / "minbtn".
    void Notify(TNotifyUI& msg) override;
    // Messages: custom numbers (msg::kUser and above, posted with PostMessage), msg::kTimer
    // (wParam: timer id), msg::kKeyDown (wParam: Qt::Key, lParam: modifiers; seen before the
    // controls and before a native edit box - set handled to consume the key), msg::kClose
    // (the system asks to close; the default closes with result 0). Set `handled` when done.
    virtual std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam, bool& handled);
    // After the window has closed (queued). A window made with new may delete itself here.
    virtual void OnFinalMessage() {}

    // ---- life
    // Builds the layout and makes the Qt window (hidden). `parent` may be null.
    // False, with no window made, when the layout cannot be read or built (LayoutError says
    // why, naming the layout file).
    bool Create(WindowImplBase* parent, const QString& caption,
                WindowStyle style = WindowStyle::Dialog);
    const QString& LayoutError() const { return layoutError_; }
    void CenterWindow();
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window, disables the parent, and returns the result given to Close.
    int ShowModal();
    // Stores the result, hides the window and ends a modal run. The window is gone for
    // look-ups by class from now on.
    void Close(int result = 0);
    bool IsClosed() const { return closed_; }
    bool IsModal() const { return modalLoop_ != nullptr; }
    int GetResult() const { return result_; }
    void Minimize();
    void Maximize();
    void Restore();
    bool IsMaximized() const;
    bool IsWindowVisible() const;
    void BringToFront();
    void MoveWindow(int x, int y);
    void ResizeClient(int width, int height);
    QRect GetWindowRect() const;  // screen coordinates
    QString GetCaption() const;
    // Runs `task` once on the UI thread when the window has been painted for the first time,
    // as an event of its own after that paint: work that should wait until the window is on
    // screen, so as not to compete with showing it. Dropped when the window goes first.
    void AfterFirstPaint(std::function<void()> task);

    // ---- messages and timers
    // Posts a message to this window's UI thread queue. Safe from any thread while the
    // window exists; use PostMessageTo / PostMessageToClass when it may be gone.
    bool PostMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Handles the message now (from the UI thread) or waits until the UI thread did.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam = 0,
                              std::intptr_t lParam = 0);
    bool SetTimer(int id, int milliseconds);
    bool KillTimer(int id);
    bool HasTimer(int id) const;

    // ---- controls
    CPaintManagerUI& GetManager() { return pm_; }
    CControlUI* FindControl(const QString& name) const { return pm_.FindControl(name); }
    template <typename T>
    T* FindControl(const QString& name) const {
        return dynamic_cast<T*>(pm_.FindControl(name));
    }
    // Name-based helpers; each does nothing (or returns empty/false) when the control is
    // missing.
    QString GetControlText(const QString& name) const;
    void SetControlText(const QString& name, const QString& text);
    bool IsControlVisible(const QString& name) const;
    void SetControlVisible(const QString& name, bool visible);
    bool IsControlEnabled(const QString& name) const;
    void SetControlEnabled(const QString& name, bool enabled);
    void SetControlFocus(const QString& name);
    bool GetCheck(const QString& name) const;        // options and check boxes
    void SetCheck(const QString& name, bool check);  // sends "selectchanged"

    // ---- identity
    int WindowId() const { return id_; }
    QWidget* GetHostWidget() const { return host_; }
    WindowImplBase* GetParentWindow() const { return parent_; }

    // Live windows (created and not closed), oldest first. UI thread.
    static std::vector<WindowImplBase*> AllWindows();
    static WindowImplBase* FromId(int id);
    // The topmost visible window of a class, else the newest one of it; null when none.
    static WindowImplBase* FindWindowByClass(const QString& className);
    // Thread-safe posting to a window that may already be gone (false then).
    static bool PostMessageTo(int windowId, unsigned message, std::uintptr_t wParam = 0,
                              std::intptr_t lParam = 0);
    static bool PostMessageToClass(const QString& className, unsigned message,
                                   std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

protected:
    CPaintManagerUI pm_;

private:
    friend class CWindowHost;
    void Unregister();
    void DispatchMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Called by the host after each paint.
    void Painted();

    QWidget* host_ = nullptr;
    WindowImplBase* parent_ = nullptr;
    WindowStyle style_ = WindowStyle::Dialog;
    QString className_;
    QString layoutError_;
    int id_ = 0;
    bool closed_ = false;
    bool painted_ = false;
    std::vector<std::function<void()>> afterFirstPaint_;
    int result_ = 0;
    QEventLoop* modalLoop_ = nullptr;
    std::map<int, QTimer*> timers_;
    CDialogBuilder builder_;
};

// The class name of the window that has the keyboard focus, as the hot-key and key rules
// see it: "EditWnd" while an edit box is being edited (typing goes to the box, not to the
// page), else the class of the active window (or "" when none).
QString FocusedWindowClassName();

}  // namespace vobi
