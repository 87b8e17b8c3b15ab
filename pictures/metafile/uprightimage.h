#pragma once

class QImage;
class QPainter;
class QRectF;

// Draws `part` of image (in its pixels) where the painter's transform puts
// it, as QPainter::drawImage(part, image, part) does. Qt 6.4's raster engine
// can read past a picture that it scales upside down into a fraction of a
// row; a picture shown upside down by a scale alone is therefore turned
// here, only the rows drawn, and drawn the right way up.
void DrawImageUpright(QPainter& painter, const QImage& image, const QRectF& part);
