#pragma once

#include "ui/window.h"

namespace vobi {

// Account messages: login, registration, phone binding, password recovery.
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
