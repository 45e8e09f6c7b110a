/*
 * Moves slow first-use loading to a worker thread that starts with the object and meets the
 * calling thread at two points: ApplicationReady() releases the worker into Qt, and Finish() waits
 * until it reports prepared_. The flags both threads use are kept under mutex_, and one condition
 * variable signals in both directions.
 */
#include "ui/window_preparation.h"

#include "ui/font_config.h"
#include "ui/skin_package.h"

#include <QFontDatabase>
#include <QStringList>

#include <utility>

namespace vobi {

// worker_ is declared last in the class, so the mutex, condition variable and flags exist before
// Run() can touch them.
WindowPreparation::WindowPreparation() : worker_([this] { Run(); }) {}

WindowPreparation::~WindowPreparation() {
    End();
}

void WindowPreparation::ApplicationReady() {
    {
        const std::lock_guard lock(mutex_);
        applicationReady_ = true;
    }
    changed_.notify_all();
}

void WindowPreparation::Finish() {
    Finish(nullptr);
}

void WindowPreparation::Finish(std::function<void()> firstPaintHelp) {
    if (finished_) {
        return;
    }
    finished_ = true;
    if (ClaimSvgPlugin()) {
        LoadSvgRenderer();
    }
    // Noted before the move below, after which the parameter's state is unspecified.
    const bool helped = static_cast<bool>(firstPaintHelp);
    {
        std::unique_lock lock(mutex_);
        firstPaintHelp_ = std::move(firstPaintHelp);
        helpHandedOver_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return prepared_ || cancelled_; });
    }
    if (!helped && worker_.joinable()) {
        worker_.join();
    }
}

void WindowPreparation::End() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void WindowPreparation::Run() {
    LoadFontConfiguration();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return applicationReady_ || cancelled_; });
        // Only a missing application stops the worker here. If cancelled after ApplicationReady(),
        // it still loads the font list, and ClaimSvgPlugin() then refuses the plugin.
        if (!applicationReady_) {
            return;
        }
    }
    QFontDatabase::families();
    if (ClaimSvgPlugin()) {
        LoadSvgRenderer();
    }
    std::function<void()> help;
    {
        std::unique_lock lock(mutex_);
        prepared_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return helpHandedOver_ || cancelled_; });
        if (cancelled_) {
            return;
        }
        help = std::move(firstPaintHelp_);
    }
    if (help) {
        help();
    }
}

bool WindowPreparation::ClaimSvgPlugin() {
    const std::lock_guard lock(mutex_);
    return !cancelled_ && !std::exchange(svgClaimed_, true);
}

}  // namespace vobi
