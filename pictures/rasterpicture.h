#pragma once

#include <QImage>

#include "pictures/picture.h"

class QIODevice;

// A picture held decoded in memory: a bitmap, a PNG or an icon.
class RasterPicture : public Picture {
public:
    // image turned as orientation (1 to 8) says.
    explicit RasterPicture(QImage image, int orientation = 1);

    QSize naturalSize() const override;
    int orientation() const override { return m_orientation; }
    void draw(QPainter& painter, const QRect& target) const override;

private:
    QImage m_image;
    int m_orientation;
    mutable QImage m_shown; // m_image scaled to the last target
};

// The readers turn what they read as orientation (1 to 8) says.

// Reads a bitmap file; a file of length 0 gives an empty 0 x 0 picture.
// Throws PictureError "Image bitmap incorrecte".
PicturePtr ReadBitmapPicture(QIODevice& file, int orientation = 1);

// Reads a PNG file as bitmaps are read, through Qt's reader and under the
// same memory cap. Throws PictureError "Image PNG incorrecte".
PicturePtr ReadPngPicture(QIODevice& file, int orientation = 1);

// Reads an icon file, keeping its largest image in its deepest colours. Throws PictureError
// "Image icône incorrecte".
PicturePtr ReadIconPicture(QIODevice& file, int orientation = 1);
