#pragma once

// What the first window needs, prepared on a worker while start-up goes on.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vobi {

// Prepares on a worker: the process's font configuration at once (LoadFontConfiguration,
// font_config.h), then, once the application object exists, Qt's font list and the image
// reader's SVG plugin (the skin's pictures are SVG documents). Each is loaded once per process,
// at its first use: done here, none of it falls on the first window's paint. Nothing may use a font
// from the making of this object until Wait() returns: make it before the application object, wait
// for it before the first window is made.
class WindowPreparation {
public:
    WindowPreparation();
    // Leaves out what has not begun and waits for the worker.
    ~WindowPreparation();
    WindowPreparation(const WindowPreparation&) = delete;
    WindowPreparation& operator=(const WindowPreparation&) = delete;

    // The application object is made: the worker goes on once the configuration is in place.
    void ApplicationReady();
    // Returns once the worker is done. Call it before the first window is made and before the
    // application object goes (the worker uses its font database and plugin paths).
    void Wait();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool applicationReady_ = false;
    bool cancelled_ = false;
    std::thread worker_;
};

}  // namespace vobi
