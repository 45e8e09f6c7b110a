#pragma once

// The everyday controls: labels and texts, buttons, options (radio buttons with a group,
// check boxes without), progress bars, edit boxes, rich edits and the host of a native
// widget ("ActiveX", for the web view and the movie player).

#include "ui/control.h"

#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace vobi {

class CLabelUI : public CControlUI {
public:
    QString GetClass() const override { return QStringLiteral("Label"); }
    // autocalcwidth="true": the width follows the text.
    QSize EstimateSize(QSize available) override;
    void SetAttribute(const QString& name, const QString& value) override;

protected:
    bool autoWidth_ = false;
};

// A label whose text wraps over several lines by default.
class CTextUI : public CLabelUI {
public:
    CTextUI();
    QString GetClass() const override { return QStringLiteral("Text"); }
};

// Pictures by state: normalimage, hotimage, pushedimage, focusedimage, disabledimage;
// colours by state: hotbkcolor, pushedbkcolor, hottextcolor, pushedtextcolor.
// Sends "click" when pressed and released over it.
class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    QString GetClass() const override { return QStringLiteral("Button"); }
    bool TakesCaptionClicks() const override { return true; }
    bool WantsFocus() const override { return true; }

    QString GetNormalImage() const { return normalImage_; }
    void SetNormalImage(const QString& desc);
    void SetHotImage(const QString& desc);
    void SetPushedImage(const QString& desc);
    void SetDisabledImage(const QString& desc);
    void SetHotTextColor(const QColor& c) { hotTextColor_ = c; }

    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(QPainter& painter) override;
    void PaintStatusImage(QPainter& painter) override;
    void PaintText(QPainter& painter) override;
    void ListPictures(QStringList& now, QStringList& later) const override;
    void SetAttribute(const QString& name, const QString& value) override;

protected:
    QString normalImage_, hotImage_, pushedImage_, focusedImage_, disabledImage_, hotForeImage_;
    QColor hotBkColor_, pushedBkColor_, disabledBkColor_, hotTextColor_, pushedTextColor_;
};

// An option is a radio button when it has a group (selecting one unselects the others of
// the group in the same window) and a check box when it has none. "selectchanged" is sent
// when the selection changes.
class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    QString GetClass() const override { return QStringLiteral("Option"); }
    QString GetGroup() const { return group_; }
    void SetGroup(const QString& group) { group_ = group; }
    bool IsSelected() const { return selected_; }
    virtual void Selected(bool selected, bool notify = true);
    bool Activate() override;
    void SetSelectedImage(const QString& desc) {
        selectedImage_ = desc;
        Invalidate();
    }
    void PaintBkColor(QPainter& painter) override;
    void PaintStatusImage(QPainter& painter) override;
    void PaintText(QPainter& painter) override;
    void ListPictures(QStringList& now, QStringList& later) const override;
    void SetAttribute(const QString& name, const QString& value) override;

protected:
    QString group_;
    bool selected_ = false;
    QString selectedImage_, selectedHotImage_, selectedForeImage_;
    QColor selectedBkColor_, selectedTextColor_;
};

class CCheckBoxUI : public COptionUI {
public:
    QString GetClass() const override { return QStringLiteral("CheckBox"); }
    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool check) { Selected(check); }
};

class CProgressUI : public CLabelUI {
public:
    QString GetClass() const override { return QStringLiteral("Progress"); }
    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    int GetValue() const { return value_; }
    void SetMinValue(int v);
    void SetMaxValue(int v);
    void SetValue(int v);
    void PaintStatusImage(QPainter& painter) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    bool horizontal_ = true;
    QColor foreColor_;
};

// An edit box. While it is being edited a native QLineEdit (object name "EditWnd") sits over
// it, so input methods and the caret work as in any program. "textchanged" is sent for each
// change, "return" for Enter, "killfocus" when editing ends.
class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;
    QString GetClass() const override { return QStringLiteral("Edit"); }
    bool TakesCaptionClicks() const override { return true; }
    bool WantsFocus() const override { return true; }

    void SetText(const QString& text) override;
    bool IsPasswordMode() const { return password_; }
    void SetPasswordMode(bool on);
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    int GetMaxChar() const { return maxChar_; }
    void SetMaxChar(int n);
    void SetPromptText(const QString& text) {
        prompt_ = text;
        Invalidate();
    }
    void SetNumberOnly(bool on) { numberOnly_ = on; }
    void SetSel(int start, int end);
    void SetSelAll() { SetSel(0, -1); }

    // Opens the native edit box over the control and gives it the keyboard focus.
    void StartEditing();
    // Closes it (its text stays in the control).
    void DestroyNativeEdit();
    QLineEdit* GetNativeEdit() const { return edit_; }

    void SetPos(const QRect& rect) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;
    void PaintStatusImage(QPainter& painter) override;
    void PaintText(QPainter& painter) override;
    void ListPictures(QStringList& now, QStringList& later) const override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    void PlaceNativeEdit();
    QPointer<QLineEdit> edit_;
    QPointer<QObject> watcher_;
    bool password_ = false;
    bool readOnly_ = false;
    bool numberOnly_ = false;
    int maxChar_ = 255;
    QString prompt_;
    QColor promptColor_;
    QColor nativeBkColor_;
    QString normalImage_, hotImage_, focusedImage_, disabledImage_;
};

// A rich edit: a native QTextEdit that stays over the control while it is visible. It
// keeps character colours, so pages can highlight ranges of the text.
class CRichEditUI : public CControlUI {
public:
    CRichEditUI();
    ~CRichEditUI() override;
    QString GetClass() const override { return QStringLiteral("RichEdit"); }
    bool TakesCaptionClicks() const override { return true; }
    bool WantsFocus() const override { return true; }

    QString GetText() const override;
    void SetText(const QString& text) override;
    void AppendText(const QString& text);
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    // Selection by character positions (end -1: to the end) and formats of the selection.
    void SetSel(int start, int end);
    void SetSelectionColor(const QColor& color);
    void SetSelectionBold(bool bold);
    void SetDefaultColor(const QColor& color);
    void SetRichFont(int fontIndex);
    QTextEdit* GetNativeEdit() const { return edit_; }

    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    void SetPos(const QRect& rect) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    void EnsureNative();
    void SyncNative();
    QPointer<QTextEdit> edit_;
    bool readOnly_ = false;
    int selStart_ = 0;
    int selEnd_ = 0;
    int richFont_ = -1;
    bool wantReturn_ = true;
    QString pendingText_;
};

// Hosts a native widget over its place: the web view and the movie player. The widget is
// made by the factory registered for the layout's "clsid" (or set by the page).
class CActiveXUI : public CControlUI {
public:
    CActiveXUI();
    ~CActiveXUI() override;
    QString GetClass() const override { return QStringLiteral("ActiveX"); }
    bool TakesCaptionClicks() const override { return true; }

    QString GetClsid() const { return clsid_; }
    void SetClsid(const QString& clsid) { clsid_ = clsid; }
    // The hosted widget; null when none could be made. Created on first use.
    QWidget* GetHostedWidget();
    void SetHostedWidget(QWidget* widget);  // takes ownership
    // When the hosted widget cannot show anything (its engine is missing or cannot start),
    // the control hides it and shows this text in its place, centred and wrapped, so that
    // the area says why it is empty. An empty text shows the widget again.
    void ShowNotice(const QString& text);

    using Factory = std::function<QWidget*(const QString& clsid, CActiveXUI* host)>;
    static void RegisterFactory(const QString& clsid, Factory factory);

    void SetPos(const QRect& rect) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    void Place();
    QString clsid_;
    QPointer<QWidget> widget_;
    bool tried_ = false;
};

}  // namespace vobi
