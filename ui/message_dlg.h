#pragma once

// The small dialogs every part of the program uses to talk to the child:
//   CMessageDlg   a message with "确定", or a question with "是"/"否" (by style)
//   CExitWnd      hide to the tray or exit, and whether to remember the choice
//   CLoginMsgWnd  account messages (login, registration, binding, password)
// Set the fields, Create, CenterWindow, ShowModal, read the result.

#include "ui/window.h"

namespace vobi {

class CMessageDlg : public WindowImplBase {
public:
    // Styles: 0 and 4 text + "btnSure"; 5 text only (closed by "btnClose"); 6 text +
    // "btnYes"/"btnNo"; 7 [message] "StudyHardWordOk" + "btnYes"/"btnNo"; 9 [message]
    // "DownOk" + "btnSure". Others show the text with "btnSure".
    CMessageDlg(int style = 0, const QString& text = QString()) : style_(style), text_(text) {}
    void SetStyle(int style) { style_ = style; }
    void SetText(const QString& text) { text_ = text; }
    int Style() const { return style_; }

    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_message.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

    // The text the dialog shows for a style and caller's text.
    static QString TextForStyle(int style, const QString& text);

private:
    int style_;
    QString text_;
};

// Shows `text` in a modal message dialog with the caption "提示"; returns 1 for
// "btnYes"/"btnSure", 0 for "btnNo"/"btnClose" (and for Esc).
int ShowMessageText(WindowImplBase* parent, const QString& text, int style = 0);
// The same with the text of language.ini [Message] `key`.
int ShowMessageByKey(WindowImplBase* parent, const QString& key, int style = 0);

class CExitWnd : public WindowImplBase {
public:
    // Results.
    static constexpr int kCancel = 0;
    static constexpr int kHideToTray = 1;
    static constexpr int kExit = 2;

    QString GetWindowClassName() const override { return QStringLiteral("ExitFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_exit.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
};

class CLoginMsgWnd : public WindowImplBase {
public:
    // Kinds: 0 [login] "LoginOk" with the text as its argument; 1 [login] "RegisterOk";
    // 2 and 4 the text; 3 [login] "BdOk"; 5 [login] "BackPwOk".
    CLoginMsgWnd(int kind = 2, const QString& text = QString()) : kind_(kind), text_(text) {}
    void SetKind(int kind) { kind_ = kind; }
    void SetText(const QString& text) { text_ = text; }

    QString GetWindowClassName() const override { return QStringLiteral("VobiWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_LoginMsg.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

    static QString TextForKind(int kind, const QString& text);

private:
    int kind_;
    QString text_;
};

}  // namespace vobi
