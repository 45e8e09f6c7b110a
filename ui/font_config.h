#pragma once

// The process's font configuration, read before Qt lists the fonts.
//
// Chinese text falls back to Noto Sans CJK SC where the Chinese face lacks a character. The
// Noto CJK collections hold five regional variants each of a sans, a serif and a monospaced
// family, in a regular and a bold file as large as each other. The configuration made here is
// the system's with all their faces left out but the regular face of Noto Sans CJK SC: every
// face holds all the CJK glyphs, bold is drawn by emboldening the regular face (as Chinese
// system fonts without a bold face are drawn), no bold file is opened and mapped, and each
// font match has thirty faces fewer to weigh. Latin faces keep their bold.

#include <condition_variable>
#include <mutex>
#include <thread>

using FcConfig = struct _FcConfig;

namespace vobi {

// Builds the system's configuration with the Noto CJK faces left out but the regular face of
// Noto Sans CJK SC. When that face is not installed the others stay. The caller owns the
// result (FcConfigDestroy); null when fontconfig cannot read its configuration.
FcConfig* CreateFontConfiguration();

// Makes CreateFontConfiguration's configuration the process's own. Call it before Qt reads the
// font list (before the first font is used); a failure leaves fontconfig's default in place.
// Takes a few milliseconds: the application object can be made meanwhile on another thread.
void LoadFontConfiguration();

// The process's fonts, prepared on a worker while start-up goes on: the configuration at once
// (LoadFontConfiguration), then, once the application object exists, Qt's font list. Nothing
// may use a font from its making until Wait() returns: made before the application object,
// waited for before the first window is made.
class FontPreparation {
public:
    FontPreparation();
    // Leaves out what has not begun and waits for the worker.
    ~FontPreparation();
    FontPreparation(const FontPreparation&) = delete;
    FontPreparation& operator=(const FontPreparation&) = delete;

    // The application object is made: the worker reads the font list once the configuration
    // is in place.
    void ApplicationReady();
    // Returns once the worker is done. Call it before the first window is made and before the
    // application object goes (the worker uses its font database).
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
