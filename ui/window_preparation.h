#pragma once

// What the first window needs, prepared while start-up goes on.

#include <condition_variable>
#include <functional>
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
// finish it before the first window is shown. The worker may then help with that window's
// first paint (its pictures) while the window is shown: the second processor is otherwise idle
// from there to the first paint's end.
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
    // Finish(), except that the worker goes on with `firstPaintHelp` once its preparation is
    // done, and this does not wait for it: work that only makes the first window's paint
    // quicker and is safe on any thread, such as drawing its pictures
    // (SkinPackage::PrepareSvgPictures). End() waits for it. Dropped when Finish() came first.
    void Finish(std::function<void()> firstPaintHelp);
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
    bool prepared_ = false;        // the worker's own preparation is done
    bool helpHandedOver_ = false;  // Finish() has said what the worker does next
    std::function<void()> firstPaintHelp_;
    std::thread worker_;
};

}  // namespace vobi
