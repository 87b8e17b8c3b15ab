#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>

// JPEG files as phones write them: an EXIF block after the file's start
// whose orientation tag says how the stored pixels stand upright.

// A number of `bytes` bytes in the given byte order.
inline QByteArray exifWord(quint32 value, int bytes, bool bigEndian)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * (bigEndian ? bytes - 1 - i : i))));
    return out;
}

// EXIF data (TIFF header, one directory holding the orientation as a
// SHORT, no next directory) in the given byte order.
inline QByteArray exifOrientationBlock(int orientation, bool bigEndian = true)
{
    const auto word = [bigEndian](quint32 value, int bytes) { return exifWord(value, bytes, bigEndian); };
    return (bigEndian ? QByteArray("MM") : QByteArray("II")) + word(42, 2) + word(8, 4) + word(1, 2)
        + word(0x0112, 2) + word(3, 2) + word(1, 4) + word(quint32(orientation), 2) + word(0, 2) + word(0, 4);
}

// An APP1 segment holding the EXIF data given.
inline QByteArray exifSegment(const QByteArray& tiff)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
    return segment + exif;
}

// The JPEG file with an EXIF block giving the orientation right after its
// start.
inline QByteArray withExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian = true)
{
    return jpeg.left(2) + exifSegment(exifOrientationBlock(orientation, bigEndian)) + jpeg.mid(2);
}

// A JPEG of the stored size whose quarters are red, green / blue, white.
inline QByteArray quadrantsJpeg(QSize stored)
{
    QImage image(stored, QImage::Format_RGB32);
    const int w = stored.width() / 2, h = stored.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, stored.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, stored.height() - h, Qt::blue);
    painter.fillRect(w, h, stored.width() - w, stored.height() - h, Qt::white);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}
