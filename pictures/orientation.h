#pragma once

#include <QByteArray>
#include <QSize>
#include <QTransform>

// The eight orientations of a photograph's EXIF tag, 1 to 8: how its stored
// pixels are turned to stand upright (see pictures/picture.h).

// The orientation a JPEG file's EXIF data gives; 1 when it gives none or
// the file is no JPEG.
int ExifOrientation(const QByteArray& jpeg);

// The turn that shows stored pixels in the given orientation; the identity
// for 1 or a number outside 1 to 8. Applied with QImage::transformed, it
// is exact (quarter turns and mirrors only).
QTransform OrientationTransform(int orientation);

// Whether the orientation swaps width and height (5 to 8).
inline bool OrientationTransposes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

inline QSize OrientedSize(QSize stored, int orientation)
{
    return OrientationTransposes(orientation) ? stored.transposed() : stored;
}
