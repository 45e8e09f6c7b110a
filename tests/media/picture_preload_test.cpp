/*
 * Checks pictures decoded in the background against a plain QImage load of the same file. Requests
 * carry callbacks that append to lists on the test's stack, and the test waits for three answers
 * before it compares them. A second case destroys the preloader right after a request and expects
 * its callback to stay silent.
 */
#include "media/picture_preload.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace vobi {
namespace {

// Gives an empty string when saving fails, which the first test asserts against before it requests
// anything.
QString WritePicture(const QString& folder, const QString& name, const QColor& colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    const QString file = folder + u'/' + name;
    return image.save(file) ? file : QString();
}

// Every request is answered on the UI thread with the picture QImage(file) gives; a file
// that cannot be read gives a null picture.
TEST(PicturePreload, HandsTheDecodedPicturesToTheUiThread) {
    test::TempFolder dir;
    const QString red = WritePicture(dir.path(), "red.png", Qt::red);
    const QString blue = WritePicture(dir.path(), "blue.png", Qt::blue);
    ASSERT_FALSE(red.isEmpty() || blue.isEmpty());
    const QString missing = dir.path() + "/missing.png";
    PicturePreloader preloader;
    QStringList answered;
    QList<QImage> images;
    for (const QString& file : {red, blue, missing}) {
        preloader.Preload(file, [&](const QString& done, const QImage& image) {
            answered.append(done);
            images.append(image);
        });
        EXPECT_EQ(preloader.Pending(), file);
    }
    ASSERT_TRUE(test::WaitFor([&] { return answered.size() == 3; }));
    // The order of the answers is not relied on: each picture is matched to the file name that
    // came with it.
    for (int i = 0; i < answered.size(); ++i) {
        const QString& file = answered[i];
        if (file == missing) {
            EXPECT_TRUE(images[i].isNull());
        } else {
            EXPECT_EQ(images[i], QImage(file)) << file.toStdString();
        }
    }
    EXPECT_TRUE(preloader.Pending().isEmpty());
}

TEST(PicturePreload, NothingIsHandedOverAfterThePreloaderIsGone) {
    test::TempFolder dir;
    const QString file = WritePicture(dir.path(), "green.png", Qt::green);
    bool called = false;
    {
        PicturePreloader preloader;
        preloader.Preload(file, [&](const QString&, const QImage&) { called = true; });
    }
    QThreadPool::globalInstance()->waitForDone();
    // The global pool is idle by now, but an answer could still be queued for this thread, so a
    // condition that stays false keeps the wait going for its limit.
    test::WaitFor([] { return false; }, 100);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vobi
