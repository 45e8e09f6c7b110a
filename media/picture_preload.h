#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace vobi {

// Decodes a picture file on a worker of the shared thread pool and hands the picture to the
// UI thread, so that a page can have its next picture ready before it shows it. Every
// request is answered, in the order the pictures are done; nothing is handed over after
// the preloader is gone. Use from the UI thread only.
class PicturePreloader {
public:
    using Done = std::function<void(const QString& file, const QImage& image)>;

    PicturePreloader();
    ~PicturePreloader();
    PicturePreloader(const PicturePreloader&) = delete;
    PicturePreloader& operator=(const PicturePreloader&) = delete;

    // Decodes `file` as QImage(file) would and calls `done` with it on the UI thread (a
    // null picture when the file cannot be read). The file asked for last is not asked for
    // again while its decoding runs.
    void Preload(const QString& file, Done done);
    // The file of the request that waits for its picture ("" when none waits).
    QString Pending() const { return pending_; }

private:
    std::unique_ptr<QObject> context_;  // parent of the watchers
    QString pending_;
};

}  // namespace vobi
