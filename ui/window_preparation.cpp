#include "ui/window_preparation.h"

#include "ui/font_config.h"
#include "ui/skin_package.h"

#include <QFontDatabase>
#include <QStringList>

#include <utility>

namespace vobi {

WindowPreparation::WindowPreparation() : worker_([this] { Run(); }) {}

WindowPreparation::~WindowPreparation() {
    End();
}

void WindowPreparation::ApplicationReady() {
    {
        const std::lock_guard lock(mutex_);
        applicationReady_ = true;
    }
    changed_.notify_one();
}

void WindowPreparation::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    if (ClaimSvgPlugin()) {
        LoadSvgRenderer();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void WindowPreparation::End() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_one();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void WindowPreparation::Run() {
    LoadFontConfiguration();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return applicationReady_ || cancelled_; });
        if (!applicationReady_) {
            return;
        }
    }
    QFontDatabase::families();
    if (ClaimSvgPlugin()) {
        LoadSvgRenderer();
    }
}

bool WindowPreparation::ClaimSvgPlugin() {
    const std::lock_guard lock(mutex_);
    return !cancelled_ && !std::exchange(svgClaimed_, true);
}

}  // namespace vobi
