/*
 * Decodes picture files on the shared pool and answers through one QFutureWatcher per request,
 * while pending_ keeps the newest file so that a repeated request can be dropped.
 */
#include "media/picture_preload.h"

#include "platform/hand_off.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

namespace vobi {

PicturePreloader::PicturePreloader() : context_(std::make_unique<QObject>()) {}

// The watchers are children of the context: they go with it, and so do their answers.
PicturePreloader::~PicturePreloader() = default;

void PicturePreloader::Preload(const QString& file, Done done) {
    if (file.isEmpty() || file == pending_) {
        return;
    }
    pending_ = file;
    auto* watcher = new QFutureWatcher<QImage>(context_.get());
    // Connected before the work starts, so that the end of a short decoding is not missed.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [this, watcher, file, done = std::move(done)] {
                         watcher->deleteLater();
                         // After requests for A and then B, the end of A leaves pending_ at B. It
                         // is cleared before done runs, so done may ask for the same file again.
                         if (pending_ == file) {
                             pending_.clear();
                         }
                         if (done) {
                             done(file, watcher->future().result());
                         }
                     });
    RunHandedOff(
        *QThreadPool::globalInstance(), [file] { return QImage(file); }, *watcher);
}

}  // namespace vobi
