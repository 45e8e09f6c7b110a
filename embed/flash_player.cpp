/*
 * Shows SWF movies by driving a script player inside a web page that is built from a string.
 * SetMovie stores the path and has EnsureView create the view and start loading the page; when the
 * page has loaded, the load callback sets pageReady_ and Apply hands the movie over through
 * window.vobiPlayer. Once the page is ready, SetMovie reaches Apply directly. The other setters
 * only store values, which Apply reads when it next runs, so they belong before SetMovie. Preload
 * takes the same path without a movie.
 */
#include "embed/flash_player.h"

#include "embed/web_view_module.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVBoxLayout>

namespace vobi {
namespace {

// The presence of this script alone decides whether a folder counts as the player's; the hosting
// page loads it by the same name.
constexpr auto kPlayerScript = "ruffle.js";
// Larger movies are left to the player to fetch by address.
constexpr qint64 kMaxMovieBytes = 64 * 1024 * 1024;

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
    var config = {allowFullscreen: options.allowFullscreen, autoplay: 'on',
                  unmuteOverlay: 'hidden', splashScreen: false, letterbox: 'off',
                  contextMenu: 'off'};
    if (options.data) {
      // The movie's bytes: the player's own fetches refuse local files.
      var bytes = atob(options.data);
      var buffer = new Uint8Array(bytes.length);
      for (var i = 0; i < bytes.length; ++i) buffer[i] = bytes.charCodeAt(i);
      config.data = buffer.buffer;
      config.swfFileName = options.url;
      config.base = options.url.substring(0, options.url.lastIndexOf('/') + 1);
    } else {
      config.url = options.url;
    }
    if (options.backgroundColor) config.backgroundColor = options.backgroundColor;
    if (options.parameters) config.parameters = options.parameters;
    if (options.fontSources && options.fontSources.length) {
      config.fontSources = options.fontSources;
      config.defaultFonts = {sans: [options.fontFamily], serif: [options.fontFamily],
                             typewriter: [options.fontFamily]};
    }
    p.ruffle().load(config);
    return true;
  },
  preload: function () {
    // An empty movie (header, no frames) in a hidden player: the player's code is fetched and
    // compiled now, not with the first real movie.
    var ruffle = window.RufflePlayer.newest();
    if (!ruffle || this.player) return false;
    var p = ruffle.createPlayer();
    p.style.visibility = 'hidden';  // laid out (its renderer is made), not seen
    document.getElementById('stage').appendChild(p);
    var empty = new Uint8Array([70, 87, 83, 10, 15, 0, 0, 0, 0, 0, 24, 1, 0, 0, 0]);
    p.ruffle().load({data: empty.buffer, autoplay: 'on', splashScreen: false,
                     unmuteOverlay: 'hidden', letterbox: 'off', contextMenu: 'off'});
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

// Drops the alpha byte and pads to six digits, so 0xFF00A0FF gives "#00a0ff"; without the padding
// the leading zeros would be lost and the colour misread.
QString ColorText(uint32_t argb) {
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

}  // namespace

QString MoviePlayerFolder() {
    // Next to the program (the build), in its module folder (installed); test programs live
    // in a sibling folder of the build's bin/.
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The first folder that holds the script wins, so a copy next to the program hides one in the
    // module folder.
    for (const QString& candidate : {programFolder + QStringLiteral("/ruffle"),
                                     programFolder + QStringLiteral("/../bin/ruffle"),
                                     ModuleFolder() + QStringLiteral("/ruffle")}) {
        if (QFileInfo::exists(candidate + u'/' + QLatin1String(kPlayerScript))) {
            return QFileInfo(candidate).canonicalFilePath();
        }
    }
    // Nothing matched, but callers still get a path: EnsureView names it in the trace, and
    // MoviePlayerInstalled looks for the script there once more.
    return AppPath(QStringLiteral("ruffle"));
}

bool MoviePlayerInstalled() {
    return QFileInfo::exists(MoviePlayerFolder() + u'/' + QLatin1String(kPlayerScript));
}

FlashPlayerControl::FlashPlayerControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The callbacks handed to the view capture this object, so the view is deleted first, while the
// members they use still exist and before QWidget deletes the children.
FlashPlayerControl::~FlashPlayerControl() {
    delete web_;
}

QWebEngineView* FlashPlayerControl::View() const {
    return web_ ? web_->View() : nullptr;
}

// Answers without creating a view. EnsureView can still fail afterwards, when the module does not
// load or returns no view.
bool FlashPlayerControl::IsAvailable() const {
    return MoviePlayerInstalled() && WebViewModuleInstalled();
}

// True means that a view exists, not that its page has loaded; pageReady_ tells that. A failed
// attempt leaves web_ null, so the next call looks for the files again and can succeed once they
// have been installed.
bool FlashPlayerControl::EnsureView() {
    if (web_) {
        return true;
    }
    if (!MoviePlayerInstalled()) {
        DebugTrace(QStringLiteral("movie player files missing in %s"), MoviePlayerFolder());
        emit unavailable(
            UnavailableNotice(QStringLiteral("没有找到动画播放器，请重新安装本软件。")));
        return false;
    }
    WebViewModule* module = LoadWebViewModule();
    if (!module) {
        emit unavailable(WebViewUnavailableNotice());
        return false;
    }
    WebViewEvents events;
    // Leaving full screen is granted even when entering is not; otherwise a movie could not get
    // out after the permission was taken back. The field is read at each request, so a change
    // counts at once.
    events.fullScreenRequested = [this](bool enter) { return allowFullScreen_ || !enter; };
    // A movie set while the page was still loading is picked up here, because the Apply that
    // SetMovie called returned early.
    events.loadEnded = [this](const QUrl&, WebLoadStatus status, bool) {
        pageReady_ = status == WebLoadStatus::Succeeded;
        if (pageReady_) {
            Apply();
        } else {
            emit movieLoaded(false);
        }
    };
    // The player's console goes to the trace.
    events.consoleMessage = [](const QString& message, int line) {
        DebugTrace(QStringLiteral("movie player: %s (line %d)"), message.left(300), line);
    };
    WebViewSettings settings;
    settings.fullScreenSupport = true;
    // The page has a file address as its base and takes the player's script and the fonts from
    // file addresses as well.
    settings.localContentCanAccessFileUrls = true;
    settings.playbackWithoutGesture = true;
    web_ = module->CreateView(this, settings, std::move(events));
    if (!web_) {
        emit unavailable(WebViewUnavailableNotice());
        return false;
    }
    layout()->addWidget(web_->Widget());
    // No player.html has to exist: the address only serves as the base against which the page's
    // "ruffle.js" and "./" resolve to the player folder.
    const QUrl base = QUrl::fromLocalFile(MoviePlayerFolder() + QStringLiteral("/player.html"));
    web_->SetHtml(QString::fromUtf8(kPlayerPage), base);
    return true;
}

void FlashPlayerControl::Preload() {
    if (!movie_.isEmpty() || preload_) {
        return;
    }
    // Set before EnsureView, so that the end of the page load finds the request whenever it comes.
    // The Apply below serves a page that had already loaded.
    preload_ = true;
    if (EnsureView() && pageReady_) {
        Apply();
    }
}

// Builds all options anew from the fields, so it does not matter whether a value was set before or
// after the view was made. If several movies were set while the page loaded, only the last one is
// sent.
void FlashPlayerControl::Apply() {
    if (!web_ || !pageReady_) {
        return;  // applied once the hosting page has loaded
    }
    // The request is used up here, so a later empty movie goes on to load() and clears the stage.
    // No result callback is passed: a preload does not emit movieLoaded.
    if (movie_.isEmpty() && preload_) {
        preload_ = false;
        web_->RunScript(QStringLiteral("window.vobiPlayer.preload()"), ScriptWorld::Main);
        return;
    }
    // With an empty address the page clears its stage and returns true, so clearing the player
    // also ends in movieLoaded(true).
    QJsonObject options{
        {"url", movie_.isEmpty() ? QString() : QUrl::fromLocalFile(movie_).toString()},
        {"backgroundColor", background_},
        {"allowFullscreen", allowFullScreen_},
        {"fontFamily", fontFamily_}};
    // A local movie goes to the player as bytes (base64): the player refuses to fetch local
    // addresses itself. Movies are lesson pages and the game, a few megabytes at most.
    if (!movie_.isEmpty()) {
        QFile file(movie_);
        // A file that is too large or cannot be opened gets no "data" entry, and the page then
        // gives the player the address instead. Exactly 64 MiB still goes as bytes; base64 makes
        // that about a third longer in the script.
        if (file.size() <= kMaxMovieBytes && file.open(QIODevice::ReadOnly)) {
            options.insert("data", QString::fromLatin1(file.readAll().toBase64()));
        }
    }
    // An empty list is sent too: the page tests its length and then leaves the player's font
    // settings alone.
    QJsonArray fonts;
    for (const QString& file : fontFiles_) {
        fonts.append(QUrl::fromLocalFile(file).toString());
    }
    options.insert("fontSources", fonts);
    if (!parameters_.isEmpty()) {
        options.insert("parameters", QJsonObject::fromVariantMap(parameters_));
    }
    // The JSON stands in the call as an object literal, with quotes and backslashes already
    // escaped by QJsonDocument. It is filled in by the only arg() call, so a "%20" in a file
    // address is not taken for a placeholder.
    const QString call =
        QStringLiteral("window.vobiPlayer.load(%1)")
            .arg(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact)));
    // True means that load() passed the movie on, not that it is playing. A page without a usable
    // player returns false, and an invalid result also reads as false.
    web_->RunScript(call, ScriptWorld::Main,
                    [this](const QVariant& result) { emit movieLoaded(result.toBool()); });
}

void FlashPlayerControl::SetMovie(const QString& path) {
    movie_ = path;
    // Clearing a player that was never made must not start the web engine.
    if (path.isEmpty() && !web_) {
        return;
    }
    if (EnsureView()) {
        Apply();
    }
}

void FlashPlayerControl::SetAllowFullScreen(const QString& value) {
    allowFullScreen_ = value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

void FlashPlayerControl::SetDeviceFonts(const QStringList& files, const QString& family) {
    fontFiles_ = files;
    fontFamily_ = family;
}

void FlashPlayerControl::SetBackgroundColor(uint32_t argb) {
    background_ = ColorText(argb);
}

// Does nothing before the page has loaded, since window.vobiPlayer does not exist until then. The
// path is kept, so Movie() still names the stopped movie.
void FlashPlayerControl::Stop() {
    if (web_ && pageReady_) {
        web_->RunScript(QStringLiteral("window.vobiPlayer.stop()"), ScriptWorld::Main);
    }
}

void FlashPlayerControl::LoadEmptyMovie() {
    const QString empty = DataPath(QStringLiteral("empty.swf"));
    // An empty path creates no view if there is none yet.
    SetMovie(QFileInfo::exists(empty) ? empty : QString());
}

}  // namespace vobi
