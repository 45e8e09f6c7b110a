#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

namespace vobi {

// Writes a small uncompressed SWF slideshow: each slide a full-stage bitmap
// (DefineBitsLossless) shown for a number of frames; the movie stops on its last frame.
// An empty slide list gives an empty movie of one frame.
class SwfSlideshowWriter {
public:
    SwfSlideshowWriter(int width, int height, int framesPerSecond, QColor background);

    void AddSlide(const QImage& image, int frames);
    QByteArray Finish() const;

private:
    int width_;
    int height_;
    int fps_;
    QColor background_;
    QList<std::pair<QImage, int>> slides_;
};

}  // namespace vobi
