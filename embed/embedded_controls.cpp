#include "embed/embedded_controls.h"

#include "embed/flash_player.h"
#include "embed/web_browser.h"
#include "ui/controls.h"

namespace vobi {

namespace {
// The control lives inside its host (the host deletes it), so the connections cannot outlive
// either. A load that ends, well or not, means the control has its view after all (the movie
// player's files can be installed while the program runs): the notice goes.
template <typename Control, typename Loaded>
QWidget* MakeHosted(CActiveXUI* host, Loaded loaded) {
    auto* control = new Control;
    QObject::connect(control, &Control::unavailable, control,
                     [host](const QString& notice) { host->ShowNotice(notice); });
    QObject::connect(control, loaded, control, [host] { host->ShowNotice(QString()); });
    return control;
}
}  // namespace

void RegisterEmbeddedControls() {
    CActiveXUI::RegisterFactory(
        QLatin1String(kMoviePlayerClsid), [](const QString&, CActiveXUI* host) {
            return MakeHosted<FlashPlayerControl>(host, &FlashPlayerControl::movieLoaded);
        });
    CActiveXUI::RegisterFactory(
        QLatin1String(kWebBrowserClsid), [](const QString&, CActiveXUI* host) {
            return MakeHosted<WebBrowserControl>(host, &WebBrowserControl::loadFinished);
        });
}

}  // namespace vobi
