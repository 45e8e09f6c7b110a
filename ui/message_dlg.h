#pragma once

// The small dialog every part of the program uses to talk to the child: CMessageDlg, a
// message with "确定", or a question with "是"/"否" (by style). Set the fields, Create,
// CenterWindow, ShowModal, read the result.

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

}  // namespace vobi
