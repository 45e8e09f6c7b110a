#include "shell/listen_page.h"

#include "ui/window.h"

namespace vobi {

void CListenPage::Enter() {
    WindowImplBase& window = host_.Window();
    window.SetControlVisible(QStringLiteral("ChsWnd"), true);
    window.SetControlVisible(QStringLiteral("TestWnd"), false);
    window.SetControlVisible(QStringLiteral("CountWnd"), false);
}

}  // namespace vobi
