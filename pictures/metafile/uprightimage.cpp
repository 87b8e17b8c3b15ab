/*
 * Draws part of an image, passing straight to drawImage unless the painter's transform is a
 * translation and scale with a negative y scale. In that case only the rows drawn are copied and
 * mirrored, then drawn under a transform that flips them back.
 */
#include "pictures/metafile/uprightimage.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

void DrawImageUpright(QPainter& painter, const QImage& image, const QRectF& part)
{
    const QTransform shown = painter.transform();
    if (shown.type() > QTransform::TxScale || shown.m22() >= 0) {
        painter.drawImage(part, image, part);
        return;
    }
    const QRect rows = part.toAlignedRect().intersected(image.rect());
    if (rows.isEmpty())
        return;
    const QImage turned = image.copy(rows).mirrored(false, true);
    // A point of the turned rows is the image's point at (x + left, bottom - y).
    const double bottom = rows.y() + rows.height();
    const QRectF turnedPart(part.x() - rows.x(), bottom - part.bottom(), part.width(), part.height());
    painter.setTransform(QTransform(1, 0, 0, -1, rows.x(), bottom) * shown);
    painter.drawImage(turnedPart, turned, turnedPart);
    painter.setTransform(shown);
}
