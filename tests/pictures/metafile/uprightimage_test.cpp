// A picture drawn upside down by the metafile player's mappings: drawn the
// right way up from turned rows, it looks as Qt draws it, and the cases
// where Qt's raster engine read past the picture are drawn safely.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "pictures/metafile/uprightimage.h"

namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 * x + 10, 60 * y + 20, 100));
    return image;
}

QImage drawn(const QTransform& transform, const QImage& image, const QRectF& part, bool upright)
{
    QImage target(480, 384, QImage::Format_RGB32);
    target.fill(Qt::gray);
    QPainter painter(&target);
    painter.setClipRect(target.rect());
    painter.setTransform(transform);
    if (upright)
        DrawImageUpright(painter, image, part);
    else
        painter.drawImage(part, image, part);
    EXPECT_EQ(painter.transform(), transform); // left as it was
    return target;
}

TEST(UprightImage, LooksAsQtDrawsIt)
{
    const QImage image = picture(5, 4);
    const struct {
        QTransform transform;
        QRectF part;
    } cases[] = {
        { QTransform(20, 0, 0, -15, 100, 200), QRectF(0, 0, 5, 4) }, // upside down
        { QTransform(20, 0, 0, -15, 100, 200), QRectF(1, 1, 3, 2) }, // some rows only
        { QTransform(-20, 0, 0, -15, 300, 200), QRectF(0, 0, 5, 4) }, // turned half round
        { QTransform(20, 0, 0, 15, 100, 20), QRectF(0, 0, 5, 4) }, // the right way up
        { QTransform(-20, 0, 0, 15, 300, 20), QRectF(0, 1, 5, 3) }, // mirrored
        { QTransform(0, 15, 20, 0, 100, 20), QRectF(0, 0, 5, 4) }, // rotated: as it was
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawn(c.transform, image, c.part, true), drawn(c.transform, image, c.part, false))
            << c.transform.m11() << " " << c.transform.m22() << " part " << c.part.y();
}

TEST(UprightImage, APictureUpsideDownInAFractionOfARowIsDrawnSafely)
{
    // Qt read past this 2 x 1 picture (found by the metafile fuzzer); the
    // sanitizer build crashed on it.
    const QImage image = picture(2, 1);
    for (const QTransform& transform : { QTransform(53.7983, 0, 0, -0.729167, 453.625, 4.32639),
             QTransform(53.79, 0, 0, -0.1962, 453.625, 2.479),
             QTransform(-53.8, 0, 0, -0.729167, 453.625, 4.32639) }) {
        const QImage target = drawn(transform, image, QRectF(0, 0, 2, 1), true);
        EXPECT_FALSE(target.isNull());
    }
}

} // namespace
