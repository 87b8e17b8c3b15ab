// The metafile player against the libUEMF fixtures of tests/data (written by
// make_fixtures.cpp, which documents what each one draws and where).
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "metafilebytes.h"

namespace {

// Pixels are compared exactly, so each expected colour must match the fixtures to the unit. Green
// (0, 160, 0) is the drawn shapes' green, while PureGreen is the full green of a bitmap's top
// right quadrant.
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Green(0, 160, 0);
const QColor PureGreen(0, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);
const QColor Magenta(192, 0, 192);
const QColor Cyan(0, 192, 192);
const QColor Orange(255, 128, 0);

PicturePtr load(const QString& name)
{
    // A missing fixture only records a non-fatal failure, so LoadMetafile still receives the empty
    // array and the test carries on.
    const QByteArray bytes = fixtureBytes(name);
    EXPECT_FALSE(bytes.isEmpty()) << qPrintable(name);
    return LoadMetafile(bytes);
}

std::string describe(QColor c)
{
    // Only red, green and blue are printed, for failure messages; the rendered images are RGB32,
    // so their alpha is always opaque.
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

TEST(MetafileLoad, NaturalSizeIsTheFrameAt96Dpi)
{
    // EMF: the header's frame in hundredths of a millimetre; placeable WMF:
    // its box at its units per inch; standard WMF: its window extent.
    struct Case {
        const char* file;
        QSize size;
    };
    // At 96 dpi, 240 x 144 pixels is 2.5 x 1.5 inches, which is 63.5 x 38.1 mm, so an EMF frame of
    // 6350 x 3810 hundredths of a millimetre gives this size.
    const Case cases[] = {
        { "shapes.emf", { 240, 144 } },
        { "SHAPES_UPPER.EMF", { 240, 144 } },
        { "dibs.emf", { 240, 96 } },
        { "curves.emf", { 240, 192 } },
        { "mapping.emf", { 240, 144 } },
        { "frame.emf", { 240, 144 } },
        { "shapes.wmf", { 240, 144 } },
        { "placeable.wmf", { 240, 144 } },
        { "dibs.wmf", { 240, 48 } },
        { "curves.wmf", { 240, 144 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(QString::fromLatin1(c.file))->naturalSize(), c.size) << c.file;
}

TEST(MetafileLoad, SizeWithoutAFrameOrAWindow)
{
    // An EMF with an empty frame falls back on its bounds; a standard WMF
    // without a window extent on the bounds of what it draws (here its
    // white ground, 240 x 144), which then fill the target.
    QByteArray emf = fixtureBytes(QStringLiteral("shapes.emf"));
    // Offset 24 is the header's frame: it follows the record's type and size (8 bytes) and the
    // four bounds fields (16 bytes). Zeroing all four fields leaves the frame empty.
    for (int field = 0; field < 4; ++field)
        writeLe32(emf, 24 + 4 * field, 0);
    QByteArray wmf = fixtureBytes(QStringLiteral("shapes.wmf"));
    // Offset 4 in a WMF record is its two-byte function number. Overwriting it leaves the record
    // and its size in place but gives it a function the player does not take as SETWINDOWEXT.
    writeLe16(wmf, wmfRecord(wmf, 0x020C) + 4, 0x0999); // SETWINDOWEXT, now unknown
    for (const QByteArray& bytes : { emf, wmf }) {
        const PicturePtr picture = LoadMetafile(bytes);
        EXPECT_EQ(picture->naturalSize(), QSize(240, 144));
        // At twice the natural size, the red rectangle's centre (40, 30) lands at (80, 60) and the
        // ellipse's (195, 35) at (390, 70). Point (470, 280) is natural (235, 140), on the white
        // ground, so the bounds stretch over the whole target.
        const QImage image = render(*picture, QSize(480, 288));
        EXPECT_EQ(image.pixelColor(80, 60), Red);
        EXPECT_EQ(image.pixelColor(390, 70), Green);
        EXPECT_EQ(image.pixelColor(470, 280), White);
    }
}

TEST(MetafileDraw, ShapesHaveTheirColoursAtKnownPoints)
{
    struct Case {
        const char* file;
        QPoint at;
        QColor colour;
        const char* what;
    };
    // Points are in pixels at the natural size. Ground, rather than White, at frame.emf's middle
    // means nothing at all was painted there, not even a ground.
    const Case cases[] = {
        { "shapes.emf", { 5, 5 }, White, "white ground" },
        { "shapes.emf", { 40, 30 }, Red, "filled rectangle's centre" },
        { "shapes.emf", { 120, 20 }, Blue, "thick line" },
        { "shapes.emf", { 195, 35 }, Green, "ellipse's centre" },
        { "shapes.emf", { 60, 90 }, White, "inside the V: a polyline is never filled" },
        { "shapes.emf", { 200, 111 }, Red, "bitmap, top left" },
        { "shapes.emf", { 220, 111 }, PureGreen, "bitmap, top right" },
        { "shapes.emf", { 200, 126 }, Blue, "bitmap, bottom left" },
        { "shapes.emf", { 220, 126 }, Yellow, "bitmap, bottom right" },
        { "shapes.wmf", { 5, 5 }, White, "white ground" },
        { "shapes.wmf", { 40, 30 }, Red, "filled rectangle's centre" },
        { "shapes.wmf", { 120, 20 }, Blue, "thick line" },
        { "shapes.wmf", { 195, 35 }, Green, "ellipse's centre" },
        { "shapes.wmf", { 60, 90 }, White, "inside the V: a polyline is never filled" },
        { "shapes.wmf", { 200, 111 }, Red, "bitmap, top left" },
        { "shapes.wmf", { 220, 126 }, Yellow, "bitmap, bottom right" },
        { "placeable.wmf", { 40, 30 }, Red, "filled rectangle's centre" },
        { "placeable.wmf", { 195, 35 }, Green, "ellipse's centre" },
        { "placeable.wmf", { 60, 90 }, White, "inside the V: a polyline is never filled" },
        { "placeable.wmf", { 220, 111 }, PureGreen, "bitmap, top right" },
        { "placeable.wmf", { 200, 126 }, Blue, "bitmap, bottom left" },
        { "curves.emf", { 50, 30 }, Orange, "pie from 0 to 90 degrees" },
        { "curves.emf", { 30, 50 }, White, "outside the pie's quarter" },
        { "curves.emf", { 95, 40 }, Cyan, "chord's left half" },
        { "curves.emf", { 125, 40 }, White, "right of the chord" },
        { "curves.emf", { 180, 10 }, Blue, "top of the upper arc" },
        { "curves.emf", { 180, 69 }, White, "no lower half of the arc" },
        { "curves.emf", { 40, 105 }, Magenta, "rounded rectangle's centre" },
        { "curves.emf", { 11, 81 }, White, "rounded corner" },
        { "curves.emf", { 85, 105 }, Green, "polypolygon ring" },
        { "curves.emf", { 105, 105 }, White, "hole with the alternate fill mode" },
        { "curves.emf", { 165, 105 }, Green, "no hole with the winding fill mode" },
        { "curves.emf", { 35, 155 }, Blue, "triangle filled through a path" },
        { "curves.emf", { 12, 180 }, White, "outside the path's triangle" },
        { "curves.emf", { 150, 158 }, Red, "32-bit PolylineTo from the current position" },
        { "curves.emf", { 195, 158 }, Red, "32-bit PolyBezierTo from the current position" },
        { "curves.emf", { 197, 178 }, Orange, "32-bit polygon" },
        { "curves.wmf", { 50, 30 }, Orange, "pie from 0 to 90 degrees" },
        { "curves.wmf", { 30, 50 }, White, "outside the pie's quarter" },
        { "curves.wmf", { 95, 40 }, Cyan, "chord's left half" },
        { "curves.wmf", { 125, 40 }, White, "right of the chord" },
        { "curves.wmf", { 180, 10 }, Blue, "top of the upper arc" },
        { "curves.wmf", { 180, 69 }, White, "no lower half of the arc" },
        { "curves.wmf", { 40, 105 }, Magenta, "rounded rectangle's centre" },
        { "curves.wmf", { 11, 81 }, White, "rounded corner" },
        { "curves.wmf", { 85, 105 }, Green, "polypolygon ring" },
        { "curves.wmf", { 105, 105 }, White, "hole with the alternate fill mode" },
        { "curves.wmf", { 165, 105 }, Green, "no hole with the winding fill mode" },
        { "curves.wmf", { 217, 95 }, Blue, "polygon" },
        { "curves.wmf", { 203, 115 }, White, "outside the polygon" },
        { "mapping.emf", { 5, 5 }, White, "ground through an anisotropic mapping" },
        { "mapping.emf", { 60, 20 }, Blue, "line in mapped units" },
        { "mapping.emf", { 60, 40 }, Blue, "line after RestoreDC: pen restored" },
        { "mapping.emf", { 140, 30 }, Green, "rectangle under a world transform" },
        { "mapping.emf", { 165, 30 }, White, "beyond the transformed rectangle" },
        { "mapping.emf", { 200, 30 }, Red, "inside the clip rectangle" },
        { "mapping.emf", { 175, 30 }, White, "left of the clip rectangle" },
        { "mapping.emf", { 225, 30 }, White, "right of the clip rectangle" },
        { "mapping.emf", { 25, 65 }, Cyan, "square around an excluded hole" },
        { "mapping.emf", { 60, 100 }, White, "excluded hole" },
        { "mapping.emf", { 138, 120 }, Magenta, "square in tenths of a millimetre, y upwards" },
        { "mapping.emf", { 138, 98 }, White, "above the metric square" },
        { "mapping.emf", { 118, 120 }, White, "left of the metric square" },
        { "frame.emf", { 10, 10 }, Red, "frame's top left at the target's" },
        { "frame.emf", { 215, 120 }, Green, "frame's bottom right at the target's" },
        { "frame.emf", { 120, 72 }, Ground, "nothing drawn in the middle" },
    };
    // Keeps the file whose rendering is in image, so each fixture is rendered once for its
    // consecutive cases. Cases of one file should stay together; otherwise the file is simply
    // rendered again.
    QString loaded;
    QImage image;
    for (const Case& c : cases) {
        if (loaded != QLatin1String(c.file)) {
            loaded = QString::fromLatin1(c.file);
            image = renderNatural(*load(loaded));
        }
        const QColor found = image.pixelColor(c.at);
        EXPECT_EQ(found, c.colour) << c.file << " at (" << c.at.x() << ", " << c.at.y() << "), " << c.what
                                   << ": found " << describe(found) << ", wanted " << describe(c.colour);
    }
}

TEST(MetafileDraw, BitmapsOfEveryDepthAndRecord)
{
    // Each cell of 48 x 48 holds a bitmap in (4, 4) - (44, 44): red, green
    // over blue, yellow; one-bit bitmaps have only red and blue.
    const QColor quads[4] = { Red, PureGreen, Blue, Yellow };
    // Colours are in the quadrant order of centres: top left, top right, bottom left, bottom
    // right. A one-bit bitmap shows blue where the others show green and red where they show
    // yellow.
    const QColor mono[4] = { Red, Blue, Blue, Red };
    struct Case {
        const char* file;
        int column;
        int row;
        const QColor* colours;
        const char* what;
    };
    const Case cases[] = {
        { "dibs.emf", 0, 0, mono, "StretchDIBits, 1 bit" },
        { "dibs.emf", 1, 0, quads, "StretchDIBits, 4 bits" },
        { "dibs.emf", 2, 0, quads, "StretchDIBits, 8 bits" },
        { "dibs.emf", 3, 0, quads, "StretchDIBits, 24 bits" },
        { "dibs.emf", 4, 0, quads, "StretchDIBits, 32 bits" },
        { "dibs.emf", 0, 1, quads, "StretchDIBits, 24 bits top-down" },
        { "dibs.emf", 1, 1, quads, "BitBlt, 24 bits" },
        { "dibs.emf", 2, 1, quads, "SetDIBitsToDevice, 24 bits" },
        { "dibs.emf", 3, 1, quads, "StretchBlt, 8 bits" },
        { "dibs.emf", 4, 1, quads, "StretchDIBits, 16 bits" },
        { "dibs.wmf", 0, 0, quads, "STRETCHDIB, 24 bits" },
        { "dibs.wmf", 1, 0, quads, "STRETCHDIB, 8 bits" },
        { "dibs.wmf", 2, 0, quads, "DIBSTRETCHBLT, 4 bits" },
        { "dibs.wmf", 3, 0, mono, "DIBBITBLT, 1 bit" },
        { "dibs.wmf", 4, 0, quads, "SETDIBTODEV, 24 bits" },
    };
    // Centres of the four 20 x 20 quadrants of a bitmap spanning (4, 4) to (44, 44). For example,
    // 14 is halfway between 4 and 24.
    const QPoint centres[4] = { { 14, 14 }, { 34, 14 }, { 14, 34 }, { 34, 34 } };
    QString loaded;
    QImage image;
    for (const Case& c : cases) {
        if (loaded != QLatin1String(c.file)) {
            loaded = QString::fromLatin1(c.file);
            image = renderNatural(*load(loaded));
        }
        for (int q = 0; q < 4; ++q) {
            // Column 3, row 1, quadrant 1 gives (144 + 34, 48 + 14) = (178, 62).
            const QPoint at = QPoint(48 * c.column, 48 * c.row) + centres[q];
            EXPECT_EQ(image.pixelColor(at), c.colours[q]) << c.file << ", " << c.what << ", quadrant " << q
                                                          << ": found " << describe(image.pixelColor(at));
        }
        // Cell pixel (2, 2) lies in the 4-pixel margin around the bitmap. It may be White if the
        // file painted a ground there, or Ground if nothing drew there at all.
        const QColor margin = image.pixelColor(QPoint(48 * c.column + 2, 48 * c.row + 2));
        EXPECT_TRUE(margin == White || margin == Ground)
            << c.file << ", " << c.what << ": bitmap spills out of its cell, " << describe(margin);
    }
}

// Sum of the blue coverage of a column's pixels around y, on white: the
// width of a horizontal blue stroke, in pixels.
double blueStrokeWidth(const QImage& image, int x, int y, int reach)
{
    double width = 0;
    for (int row = y - reach; row <= y + reach; ++row)
        width += 1 - image.pixelColor(x, row).redF();
    return width;
}

TEST(MetafileDraw, PenWidthsFollowTheMapping)
{
    // 4 pixels at the natural size, whatever the units of the file, and
    // twice that at twice the size.
    struct Case {
        const char* file;
        int scale;
        QPoint centre; // at the natural size
        double width;
        const char* what;
    };
    // Each width is checked to within one pixel. mapping.emf's two lines come before and after a
    // RestoreDC.
    const Case cases[] = {
        { "shapes.emf", 1, { 120, 20 }, 4, "pixels" },
        { "shapes.emf", 2, { 120, 20 }, 8, "pixels, drawn twice as large" },
        { "shapes.wmf", 1, { 120, 20 }, 4, "window units" },
        { "shapes.wmf", 2, { 120, 20 }, 8, "window units, drawn twice as large" },
        { "placeable.wmf", 1, { 120, 20 }, 4, "twips" },
        { "placeable.wmf", 2, { 120, 20 }, 8, "twips, drawn twice as large" },
        { "mapping.emf", 1, { 60, 20 }, 4, "tenths of a pixel" },
        { "mapping.emf", 1, { 60, 40 }, 4, "tenths of a pixel, pen restored by RestoreDC" },
        { "mapping.emf", 2, { 60, 20 }, 8, "tenths of a pixel, drawn twice as large" },
    };
    for (const Case& c : cases) {
        const PicturePtr picture = load(QString::fromLatin1(c.file));
        // The picture is drawn into an image exactly scale times its natural size, so points and
        // widths scale by the same factor.
        const QImage image = render(*picture, picture->naturalSize() * c.scale);
        const double width
            = blueStrokeWidth(image, c.centre.x() * c.scale, c.centre.y() * c.scale, 8 * c.scale);
        EXPECT_NEAR(width, c.width, 1) << c.file << ", " << c.what;
    }
}

TEST(MetafileDraw, StretchesIntoTheTargetAndStaysInside)
{
    // Drawn twice as wide into a target placed at (60, 40) of a larger image.
    const QRect target(60, 40, 480, 144);
    for (const char* file : { "shapes.emf", "shapes.wmf", "placeable.wmf" }) {
        const QImage image = render(*load(QString::fromLatin1(file)), QSize(600, 240), target);
        // Natural (40, 30) becomes x 2 * 40 = 80 and y 30, then is shifted by the target's (60,
        // 40).
        EXPECT_EQ(image.pixelColor(60 + 80, 40 + 30), Red) << file << ": rectangle's centre, x doubled";
        EXPECT_EQ(image.pixelColor(60 + 390, 40 + 35), Green) << file << ": ellipse's centre, x doubled";
        // The bitmap's bottom right quadrant sits at natural (220, 126), so x becomes 440.
        EXPECT_EQ(image.pixelColor(60 + 440, 40 + 126), Yellow) << file << ": bitmap's corner, x doubled";
        // Every pixel of the 600 x 240 image outside the target must still be Ground, which proves
        // that drawing is clipped to the target.
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!target.contains(x, y) && image.pixelColor(x, y) != Ground)
                    ++outside;
        EXPECT_EQ(outside, 0) << file << ": pixels drawn outside the target";
    }
}

TEST(MetafileDraw, OnlyTheFrameIsShown)
{
    // frame.emf draws a blue square outside its frame.
    const QImage image = renderNatural(*load(QStringLiteral("frame.emf")));
    // A pixel counts if its blue exceeds 128, white included. Ground's 128 does not count, and
    // neither do the red and green corners.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).blue() > 128)
                ++blue;
    EXPECT_EQ(blue, 0);
}

TEST(MetafileDraw, LeavesThePainterAsItFoundIt)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Ground);
    QPainter painter(&image);
    // A transform, pen, brush and clip, none of them the painter's defaults, so a picture that
    // resets or leaks any of them is caught.
    const QTransform transform = QTransform::fromTranslate(10, 5);
    painter.setTransform(transform);
    painter.setPen(QPen(Qt::darkCyan, 3));
    painter.setBrush(Qt::darkMagenta);
    painter.setClipRect(QRect(0, 0, 250, 150));
    for (const char* file : { "shapes.emf", "mapping.emf", "placeable.wmf" }) {
        // All files draw into the same painter in turn, so each draw starts from the state the
        // previous one was checked to have left.
        load(QString::fromLatin1(file))->draw(painter, QRect(0, 0, 240, 144));
        EXPECT_EQ(painter.transform(), transform) << file;
        EXPECT_EQ(painter.pen(), QPen(Qt::darkCyan, 3)) << file;
        EXPECT_EQ(painter.brush(), QBrush(Qt::darkMagenta)) << file;
        EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 250, 150)) << file;
        // SourceOver is QPainter's default composition mode, so this checks that any mode the
        // player sets is restored.
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver) << file;
    }
    // The caller's transform places the picture: its red rectangle's centre.
    EXPECT_EQ(image.pixelColor(10 + 40, 5 + 30), Red);
}

TEST(MetafileDraw, HatchesAndDashesLeaveTheirGaps)
{
    const QImage image = renderNatural(*load(QStringLiteral("curves.emf")));
    // A cross hatch in dark red on an opaque yellow background.
    int hatch = 0;
    int background = 0;
    int other = 0;
    // The area x 72 to 117, y 142 to 182 lies wholly inside the hatched shape.
    for (int y = 142; y < 183; ++y) {
        for (int x = 72; x < 118; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(128, 0, 0))
                ++hatch;
            else if (c == Yellow)
                ++background;
            else
                ++other;
        }
    }
    EXPECT_GT(hatch, 100);
    EXPECT_GT(background, hatch);
    // No other colour is allowed: neither antialiased blends nor white, so the background is
    // opaque and the hatch lines are hard-edged.
    EXPECT_EQ(other, 0);
    // A one-pixel dashed line along y = 150 with transparent gaps.
    int changes = 0;
    // Dark means ink of the red dash, whose lightness is below 128, against the white showing
    // through a gap.
    bool inked = image.pixelColor(135, 150).lightness() < 128;
    for (int x = 136; x < 210; ++x) {
        const bool now = image.pixelColor(x, 150).lightness() < 128;
        // Counts each change between ink and gap along the line.
        changes += now != inked;
        inked = now;
        // Two rows below the line must be white, so the pen is no more than a pixel wide there.
        EXPECT_EQ(image.pixelColor(x, 152), White) << "dashed line wider than a pixel at x = " << x;
    }
    // At least six changes means at least three dashes started and ended inside the span.
    EXPECT_GE(changes, 6);
}

// The bounding box of dark pixels inside area.
QRect inkBox(const QImage& image, const QRect& area)
{
    // Starts null. Uniting a null QRect with another gives the other, so the first dark pixel sets
    // the box. If no pixel is dark, the box stays null, with a width of 0.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MetafileDraw, TextIsDrawnFromItsReferencePoint)
{
    // Top-left aligned text at (130, 75), 20 pixels high, in three files.
    for (const char* file : { "shapes.emf", "shapes.wmf", "placeable.wmf" }) {
        const QImage image = renderNatural(*load(QString::fromLatin1(file)));
        // Searches x 120 to 239, y 66 to 102, around text whose top left is (130, 75).
        const QRect ink = inkBox(image, QRect(120, 66, 120, 37));
        // The bounds leave room for the glyphs' side bearing and the space between the text's top
        // and its ink.
        EXPECT_GE(ink.left(), 130) << file;
        EXPECT_LE(ink.left(), 134) << file;
        EXPECT_GE(ink.top(), 75) << file;
        EXPECT_LE(ink.top(), 82) << file;
        EXPECT_LE(ink.bottom(), 100) << file;
        // A null box from missing text fails here, since its width is 0.
        EXPECT_GT(ink.width(), 50) << file;
    }
    // Turned a quarter counterclockwise: it runs upwards from its baseline
    // point (232, 188).
    const QImage image = renderNatural(*load(QStringLiteral("curves.emf")));
    // Text turned counterclockwise reads upwards with its glyphs' tops facing left, so its ink
    // lies mostly left of the baseline x 232.
    const QRect turned = inkBox(image, QRect(212, 155, 28, 37));
    // Much taller than wide means the text really runs vertically.
    EXPECT_GT(turned.height(), 2 * turned.width());
    // Only the descenders may reach a little right of x 232.
    EXPECT_LE(turned.right(), 236);
    EXPECT_GE(turned.left(), 214);
}

TEST(MetafileDraw, ShapesReachingFarBeyondThePictureShowTheirVisiblePart)
{
    // Each shape runs from inside the picture to x = 8,000,000, far past
    // its right edge, or only to x = 400, just past it: both must show the
    // same pixels, at the natural size and fitted smaller.
    constexpr std::uint32_t Solid = 0, Dash = 1, FlatCap = 0x200;
    struct Case {
        const char* what;
        // Takes the far x, so one drawing can be written twice with only that coordinate changed.
        std::function<void(EmfWriter&, int farX)> draw;
    };
    const Case cases[] = {
        { "a wide line",
            [](EmfWriter& emf, int farX) {
                emf.pen(Solid, 20, qRgb(0, 0, 255));
                emf.record(27, { 20, 100 }); // MOVETOEX
                emf.record(54, { farX, 100 }); // LINETO
            } },
        { "a wide line that leaves the picture and comes back",
            [](EmfWriter& emf, int farX) {
                emf.pen(Solid, 8, qRgb(255, 0, 0));
                emf.record(27, { 10, 40 });
                // POLYLINETO from the current point (10, 40) goes out to farX, down 30 units, and
                // back to x 15 inside the picture.
                emf.points(6, { QPoint(farX, 40), QPoint(farX, 70), QPoint(15, 70) });
            } },
        { "a filled rectangle and its thin outline",
            [](EmfWriter& emf, int farX) {
                emf.brush(qRgb(0, 160, 0));
                // A POLYGON filled with the selected brush and outlined with the default pen.
                emf.points(3, { QPoint(30, 120), QPoint(farX, 120), QPoint(farX, 180), QPoint(30, 180) });
            } },
    };
    for (const Case& c : cases) {
        // Each writer starts with the default header, giving a 240 x 192 picture.
        EmfWriter far, near;
        c.draw(far, 8000000);
        c.draw(near, 400);
        const PicturePtr farPicture = LoadMetafile(far.bytes());
        const PicturePtr nearPicture = LoadMetafile(near.bytes());
        // The natural size, and a smaller fit at 64 x 48 that scales x by 64/240 and y by 48/192.
        for (QSize size : { QSize(240, 192), QSize(64, 48) }) {
            const QImage shown = render(*farPicture, size);
            // Whole images must be equal pixel for pixel.
            EXPECT_EQ(shown, render(*nearPicture, size)) << c.what << " at " << size.width() << " pixels";
            // Comparing against an empty picture rules out both renderings being equal simply
            // because neither drew anything.
            EXPECT_NE(shown, render(*LoadMetafile(EmfWriter().bytes()), size)) << c.what << ": nothing drawn";
        }
    }

    // A wide dashed line is cut the same way. Qt gives the edges of a filled
    // dash a slightly other coverage than those of a stroked one, so only
    // where the dashes and gaps fall along the line is compared. (Qt draws
    // a line of more than some thousands of dashes solid: this one stops
    // at x = 100,000.)
    const auto dashes = [](int farX) {
        EmfWriter emf;
        // A 6-unit red dashed pen with flat ends, so dash lengths are not stretched by caps.
        emf.pen(Dash | FlatCap, 6, qRgb(255, 0, 0));
        emf.record(27, { 10, 60 });
        emf.points(6, { QPoint(farX, 60) });
        const QImage image = render(*LoadMetafile(emf.bytes()), QSize(240, 192));
        std::string inked;
        for (int x = 0; x < 240; ++x)
            inked += image.pixelColor(x, 60).green() < 128 ? '#' : '.';
        return inked;
    };
    const std::string near = dashes(400);
    EXPECT_EQ(dashes(100000), near);
    // Over 40 gap pixels means the line really was dashed and not drawn solid.
    EXPECT_GT(std::count(near.begin(), near.end(), '.'), 40) << near;
}

TEST(MetafileDraw, RepeatedDrawsAreIdentical)
{
    // Bitmaps are decoded once and kept; later draws, also after one at
    // another size, must not differ.
    for (const char* file : { "dibs.emf", "dibs.wmf" }) {
        const PicturePtr picture = load(QString::fromLatin1(file));
        const QImage first = renderNatural(*picture);
        // The result is discarded: this draw at another size only has to leave the picture's kept
        // state alone.
        render(*picture, QSize(37, 23));
        EXPECT_EQ(renderNatural(*picture), first) << file;
    }
}

} // namespace
