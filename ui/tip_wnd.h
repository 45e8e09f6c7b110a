#pragma once

// CSimpleTipWnd: a small speech bubble with one line of white text, shown on the desktop
// for a few seconds. It stays above other windows and never takes the keyboard focus.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vobi {

class CSimpleTipWnd {
public:
    CSimpleTipWnd() = default;
    ~CSimpleTipWnd();
    CSimpleTipWnd(const CSimpleTipWnd&) = delete;
    CSimpleTipWnd& operator=(const CSimpleTipWnd&) = delete;

    // Shows `text` with the window's top-left at (x, y) for `seconds`; a tip already shown
    // is replaced.
    void Show(int x, int y, const QString& text, int seconds);
    // Centres the tip horizontally on x with its top at y.
    void Move(int x, int y);
    void Hide();

    bool IsVisible() const;
    QWidget* Widget() const { return widget_; }
    // Width for a text: its width in the tip font plus 40, within 80 ... 400.
    static int WidthForText(const QString& text);

private:
    QPointer<QWidget> widget_;
};

}  // namespace vobi
