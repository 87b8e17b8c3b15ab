/*
 * Prepares an image at the device pixels a target covers, then draws it smoothly.
 */
#include "pictures/picturedrawing.h"

#include <QPainter>

QSize DeviceSize(const QPainter& painter, const QRect& target)
{
    const QRectF device = painter.deviceTransform().mapRect(QRectF(target));
    // Each side is rounded and kept at least 1, so a device width of 0.4 still gives width 1.
    return QSize(qMax(1, qRound(device.width())), qMax(1, qRound(device.height())));
}

QImage ScaledImage(const QImage& image, QSize size)
{
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void DrawImageInto(QPainter& painter, const QRect& target, const QImage& image)
{
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(target), image);
    // Restoring the painter's own hint keeps the caller's later drawing unchanged.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
