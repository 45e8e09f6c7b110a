#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>

class QWebEngineView;

namespace vobi {

class EmbeddedWebView;

// The folder of the installed movie player files (the player's JavaScript and WebAssembly):
// "ruffle" next to the executable, else "ruffle" in the application folder.
QString MoviePlayerFolder();
// The player is installed: its entry script is present.
bool MoviePlayerInstalled();

// Plays SWF movies (lessons, the game) in an embedded web view that runs the movie player.
// The view (and with it the web engine) is created with the first movie. When the player
// files or the web view module are missing, or the engine cannot start, every call is
// skipped and the control reports `unavailable` with the reason.
class FlashPlayerControl : public QWidget {
    Q_OBJECT

public:
    explicit FlashPlayerControl(QWidget* parent = nullptr);
    ~FlashPlayerControl() override;

    // Loads and starts a movie from a local file; an empty path clears the player.
    void SetMovie(const QString& path);
    QString Movie() const { return movie_; }
    // Movies are made to stop on their last frame; looping cannot be switched on.
    void SetLoop(bool loop) { loop_ = loop; }
    // "true" allows the movie to go full screen.
    void SetAllowFullScreen(const QString& value);
    // 0xAARRGGBB; the alpha byte is ignored. Until it is set, a movie shows its own colour.
    void SetBackgroundColor(uint32_t argb);
    // Stops the movie and hides the player's own play button.
    void Stop();
    // Font files the player loads for the movie's device fonts ("_sans", "_serif",
    // "_typewriter" all drawn with `family`, a family those files hold): the player has no
    // Chinese font of its own. Applies to the next movie loaded.
    void SetDeviceFonts(const QStringList& files, const QString& family);
    // Named values handed to the next movie loaded (its parameters, as a page's flash vars):
    // the movie cannot read local files itself.
    void SetMovieParameters(const QVariantMap& parameters) { parameters_ = parameters; }
    // Loads the empty movie DataFolder()/empty.swf, or clears the player when it is missing.
    void LoadEmptyMovie();

    // Makes the view and readies the player (its code compiled) without a movie, so the first
    // movie shows quickly; does nothing once a movie was given.
    void Preload();

    bool IsAvailable() const;
    // The engine's view, or nullptr before the first movie.
    QWebEngineView* View() const;

signals:
    // The movie was handed to the player (true) or could not be loaded (false).
    void movieLoaded(bool ok);
    // A movie was asked for but the player files or the web engine are missing, or the
    // engine cannot start; `notice` says why, for the area the movie would have filled.
    void unavailable(const QString& notice);

private:
    bool EnsureView();
    void Apply();

    EmbeddedWebView* web_ = nullptr;  // its widget is a child, created lazily
    bool pageReady_ = false;
    bool preload_ = false;
    QString movie_;
    bool loop_ = false;
    bool allowFullScreen_ = false;
    QString background_;  // "#rrggbb", or empty for the movie's own colour
    QStringList fontFiles_;
    QVariantMap parameters_;
    QString fontFamily_;
};

}  // namespace vobi
