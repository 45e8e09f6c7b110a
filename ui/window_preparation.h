#pragma once

// What the first window needs, prepared while start-up goes on.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vobi {

// Prepares the first window on a worker: the process's font configuration at once
// (LoadFontConfiguration, font_config.h), then, once the application object exists, Qt's font
// list and the image reader's SVG plugin (the skin's pictures are SVG documents). Finish()
// loads the plugin itself when the worker has not begun it yet (start-up was quicker than the
// fonts), then waits for the worker. Each of these is loaded once per process, at its first
// use: done here, none of it falls on the first window's paint. Nothing may use a font from
// the making of this object until Finish() returns: make it before the application object,
// finish it before the first window is shown.
class WindowPreparation {
public:
    WindowPreparation();
    // End().
    ~WindowPreparation();
    WindowPreparation(const WindowPreparation&) = delete;
    WindowPreparation& operator=(const WindowPreparation&) = delete;

    // The application object is made: the worker goes on once the configuration is in place.
    void ApplicationReady();
    // Loads the SVG plugin unless the worker has begun it, then waits for the worker. After
    // ApplicationReady(); at once when called again.
    void Finish();
    // Leaves out what the worker has not begun and waits for it. Call it before the
    // application object goes (the worker uses its font database).
    void End();

private:
    void Run();
    // True for the first caller only (none once ended): that thread loads the SVG plugin.
    bool ClaimSvgPlugin();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool applicationReady_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    bool svgClaimed_ = false;
    std::thread worker_;
};

}  // namespace vobi
