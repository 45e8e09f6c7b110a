/*
 * Plays a movie file in a web view by running the Ruffle player inside a small built-in page.
 * EnsureView creates the view when it is first needed and starts loading that page, which finishes
 * later; until then the setters only store values. Apply sends the stored values as one JSON
 * argument, called both by SetMovie and when the page has loaded, so a movie chosen too early is
 * not lost. The outcome comes back through the movieLoaded signal.
 */
#include "ui/embed/flash_player.h"

#include "platform/paths.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vobi {
namespace {

constexpr auto kPlayerScript = "ruffle.js";

// The hosting page: one player filling the view. Commands arrive as calls of
// window.vobiPlayer.* with JSON arguments.
constexpr auto kPlayerPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#000}
#stage{width:100%;height:100%}
#stage ruffle-player,#stage ruffle-object{width:100%;height:100%;display:block}</style>
<script>window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {autoplay: 'on', unmuteOverlay: 'hidden', splashScreen: false,
  letterbox: 'off', contextMenu: 'off', warnOnUnsupportedContent: false,
  showSwfDownload: false, openUrlMode: 'deny', publicPath: './'};</script>
<script src="ruffle.js"></script>
<script>
window.vobiPlayer = {
  player: null,
  hidePlayButton: function () {
    var p = this.player;
    if (!p || !p.shadowRoot) return;
    var b = p.shadowRoot.getElementById('play-button');
    if (b) b.style.setProperty('display', 'none', 'important');
  },
  load: function (options) {
    var stage = document.getElementById('stage');
    stage.innerHTML = '';
    this.player = null;
    document.body.style.background = options.backgroundColor || '#000000';
    if (!options.url) return true;
    var ruffle = window.RufflePlayer.newest();
    if (!ruffle) return false;
    var p = ruffle.createPlayer();
    stage.appendChild(p);
    this.player = p;
    var config = {url: options.url, allowFullscreen: options.allowFullscreen, autoplay: 'on',
                  unmuteOverlay: 'hidden', splashScreen: false, letterbox: 'off',
                  contextMenu: 'off'};
    if (options.backgroundColor) config.backgroundColor = options.backgroundColor;
    p.ruffle().load(config);
    return true;
  },
  stop: function () {
    if (!this.player) return;
    this.player.ruffle().suspend();
    this.hidePlayButton();
  }
};
</script></head><body><div id="stage"></div></body></html>
)HTML";

// The player's page; its console goes to the trace.
class PlayerPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString&) override {
        DebugTrace(QStringLiteral("movie player: %s (line %d)"), message.left(300), line);
    }
};

// Drops the alpha byte and pads to the six digits CSS expects: 0xFF0000FF is masked to 0x0000FF
// and gives "#0000ff".
QString ColorText(uint32_t argb) {
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

}  // namespace

QString MoviePlayerFolder() {
    // Next to the program; test programs live in a sibling folder of the build's bin/.
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {programFolder + QStringLiteral("/ruffle"),
                                     programFolder + QStringLiteral("/../bin/ruffle")}) {
        // The first folder that holds the player script wins; canonicalFilePath then resolves the
        // ".." of the second candidate.
        if (QFileInfo::exists(candidate + u'/' + QLatin1String(kPlayerScript))) {
            return QFileInfo(candidate).canonicalFilePath();
        }
    }
    // This fallback is returned without looking for the script, so MoviePlayerInstalled has to
    // test for it again.
    return AppPath(QStringLiteral("ruffle"));
}

bool MoviePlayerInstalled() {
    return QFileInfo::exists(MoviePlayerFolder() + u'/' + QLatin1String(kPlayerScript));
}

FlashPlayerControl::FlashPlayerControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

FlashPlayerControl::~FlashPlayerControl() {
    // The page is a child of this control, not of the view, so detaching it does not delete it. It
    // is then deleted here instead of being left to the base class, which would delete the
    // children in its own order.
    if (view_) {
        view_->setPage(nullptr);
    }
    delete page_;
}

bool FlashPlayerControl::IsAvailable() const {
    return MoviePlayerInstalled();
}

bool FlashPlayerControl::EnsureView() {
    if (view_) {
        return true;
    }
    if (!MoviePlayerInstalled()) {
        DebugTrace(QStringLiteral("movie player files missing in %s"), MoviePlayerFolder());
        return false;
    }
    view_ = new QWebEngineView(this);
    page_ = new PlayerPage(QWebEngineProfile::defaultProfile(), this);
    page_->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    page_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    connect(page_, &QWebEnginePage::fullScreenRequested, this,
            [this](QWebEngineFullScreenRequest request) {
                // Leaving full screen is accepted whatever the setting, so a movie can still get
                // out after the permission is withdrawn. The flag is read at each request.
                if (allowFullScreen_ || !request.toggleOn()) {
                    request.accept();
                } else {
                    request.reject();
                }
            });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        pageReady_ = ok;
        if (ok) {
            Apply();
        } else {
            emit movieLoaded(false);
        }
    });
    view_->setPage(page_);
    layout()->addWidget(view_);
    // Only the folder of this address counts: it is the base from which the page resolves
    // ruffle.js and publicPath. No player.html has to exist there.
    const QUrl base = QUrl::fromLocalFile(MoviePlayerFolder() + QStringLiteral("/player.html"));
    page_->setHtml(QString::fromUtf8(kPlayerPage), base);
    return true;
}

void FlashPlayerControl::Apply() {
    if (!page_ || !pageReady_) {
        return;  // applied once the hosting page has loaded
    }
    // An empty movie_ gives an empty url, for which the page clears its stage and returns true.
    // The JSON form escapes quotes and backslashes, so a path cannot break the script text.
    QJsonObject options{
        {"url", movie_.isEmpty() ? QString() : QUrl::fromLocalFile(movie_).toString()},
        {"backgroundColor", background_},
        {"allowFullscreen", allowFullScreen_}};
    const QString call =
        QStringLiteral("window.vobiPlayer.load(%1)")
            .arg(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact)));
    // True means that the stage was cleared or a player was given the movie; the page does not
    // wait for the movie itself to load. A script that throws yields no value, which counts as
    // false.
    page_->runJavaScript(call,
                         [this](const QVariant& result) { emit movieLoaded(result.toBool()); });
}

void FlashPlayerControl::SetMovie(const QString& path) {
    movie_ = path;
    // Clearing a control that has shown nothing needs no web view; movieLoaded is not emitted in
    // this case.
    if (path.isEmpty() && !view_) {
        return;
    }
    if (EnsureView()) {
        Apply();
    }
}

void FlashPlayerControl::SetAllowFullScreen(const QString& value) {
    // Only the word true, in any letter case, allows it; "1" or "yes" turns it off. The player
    // gets the new value at the next Apply.
    allowFullScreen_ = value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

void FlashPlayerControl::SetBackgroundColor(uint32_t argb) {
    background_ = ColorText(argb);
}

void FlashPlayerControl::Stop() {
    // The page suspends the player without removing it and hides its play button; movie_ keeps its
    // value.
    if (page_ && pageReady_) {
        page_->runJavaScript(QStringLiteral("window.vobiPlayer.stop()"));
    }
}

void FlashPlayerControl::LoadEmptyMovie() {
    const QString empty = DataPath(QStringLiteral("empty.swf"));
    // Without the file, SetMovie gets an empty path and clears the stage, or does nothing if there
    // is no view yet.
    SetMovie(QFileInfo::exists(empty) ? empty : QString());
}

}  // namespace vobi
