// Metafiles as other programs write them: header layouts, paths, text,
// bitmaps and gradients that the fixtures of tests/data do not show, each
// made here record by record.
#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>
#include <functional>

#include "metafilebytes.h"

namespace {

constexpr std::uint32_t EmrRectangle = 43;
constexpr QRgb RedRgb = 0xffff0000;

std::string describe(QColor c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

testing::AssertionResult sameImage(const QImage& got, const QImage& wanted)
{
    if (got.size() != wanted.size())
        return testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != wanted.pixel(x, y))
                return testing::AssertionFailure()
                    << "first difference at (" << x << ", " << y << "): " << describe(got.pixelColor(x, y))
                    << " instead of " << describe(wanted.pixelColor(x, y));
    return testing::AssertionSuccess();
}

// A red rectangle on white, drawn with a one-pixel black pen.
void drawRectangle(EmfWriter& emf)
{
    emf.brush(RedRgb);
    emf.record(EmrRectangle, { 40, 30, 160, 120 });
}

QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST(MetafileHeader, ExtensionFieldsAreReadOnlyWhereTheHeaderHasThem)
{
    // The header's size counts a description that follows its fields: the
    // extension fields (pixel format at 88, device size in micrometres at
    // 100) are there only when the description starts after them. Text read
    // as micrometres would draw the picture many times too large.
    EmfWriter plain;
    drawRectangle(plain);
    const QImage expected = renderNatural(*LoadMetafile(plain.bytes()));
    ASSERT_EQ(expected.pixelColor(100, 75), QColor(RedRgb));

    const QByteArray description = utf16(QStringLiteral("Kaldrino\u0000Dessin d'essai\u0000\u0000"));
    const std::vector<std::int64_t> header(EmfWriter::kHeader);
    const auto fields = [&](int count, std::int64_t offDescription, std::int64_t mmWidth) {
        std::vector<std::int64_t> f(header.begin(), header.begin() + count);
        f[13] = description.size() / 2; // nDescription
        f[14] = offDescription;
        f[18] = mmWidth;
        return f;
    };
    const struct {
        const char* what;
        std::vector<std::int64_t> fields;
    } cases[] = {
        { "no extension fields, the description at 88", fields(20, 88, 508) },
        { "the pixel format fields only, the description at 100", fields(23, 100, 508) },
        // Millimetres rounded badly by the writer: the micrometres decide.
        { "both extensions, the description at 108", fields(25, 108, 254) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter emf(c.fields, description);
        drawRectangle(emf);
        const PicturePtr picture = LoadMetafile(emf.bytes());
        ASSERT_EQ(picture->naturalSize(), QSize(240, 192));
        EXPECT_TRUE(sameImage(renderNatural(*picture), expected));
    }
}

// An 8-bit bitmap of 8 x 8 pixels whose header leaves the colour count at
// 0 (all 256) but whose table holds only red, green and blue: its left half
// is index 1, its right half index 200, a colour the table lacks.
QByteArray shortPaletteBitmapInfo()
{
    QByteArray info(40, '\0');
    for (auto [at, value] : { std::pair { 0, 40 }, { 4, 8 }, { 8, 8 } })
        writeLe32(info, at, std::uint32_t(value));
    writeLe16(info, 12, 1);
    writeLe16(info, 14, 8);
    for (QRgb colour : { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) }) {
        QByteArray entry(4, '\0');
        writeLe32(entry, 0, colour & 0xffffff); // blue, green, red, 0
        info += entry;
    }
    return info;
}

QByteArray shortPaletteBitmapRows()
{
    QByteArray rows;
    for (int y = 0; y < 8; ++y)
        rows += QByteArray(4, char(1)) + QByteArray(4, char(200));
    return rows;
}

TEST(MetafileBitmap, AShortColourTableDrawsWhatItHolds)
{
    // StretchDIBits: the bitmap drawn at (40, 30), 160 x 120.
    const QByteArray info = shortPaletteBitmapInfo(), rows = shortPaletteBitmapRows();
    EmfWriter emf;
    emf.record(81,
        { 0, 0, 239, 191, 40, 30, 0, 0, 8, 8, 80, info.size(), 80 + info.size(), rows.size(), 0, 0x00CC0020,
            160, 120 },
        info + rows);

    // META_STRETCHDIB in a WMF of 240 x 192 units: the packed bitmap holds
    // its rows right after the short table.
    QByteArray wmf(18, '\0');
    writeLe16(wmf, 0, 1);
    writeLe16(wmf, 2, 9);
    writeLe16(wmf, 4, 0x0300);
    const auto wmfRecord = [&wmf](std::uint16_t function, std::initializer_list<std::uint16_t> words,
                               const QByteArray& tail = QByteArray()) {
        QByteArray record(6, '\0');
        for (std::uint16_t word : words) {
            record.append(char(word & 0xff)).append(char(word >> 8));
        }
        record += tail;
        writeLe32(record, 0, std::uint32_t(record.size() / 2));
        writeLe16(record, 4, function);
        wmf += record;
    };
    wmfRecord(0x020B, { 0, 0 }); // SETWINDOWORG
    wmfRecord(0x020C, { 192, 240 }); // SETWINDOWEXT
    // rop, usage, source height and width, y and x, destination height and
    // width, y and x.
    wmfRecord(0x0F43, { 0x0020, 0x00CC, 0, 8, 8, 0, 0, 120, 160, 30, 40 }, info + rows);
    wmfRecord(0x0000, {}); // EOF
    writeLe32(wmf, 6, std::uint32_t(wmf.size() / 2));
    writeLe32(wmf, 12, std::uint32_t(wmf.size() / 2));

    for (const auto& [what, bytes] : { std::pair { "EMF", emf.bytes() }, { "WMF", wmf } }) {
        SCOPED_TRACE(what);
        const PicturePtr picture = LoadMetafile(bytes);
        ASSERT_EQ(picture->naturalSize(), QSize(240, 192));
        const QImage image = renderNatural(*picture);
        EXPECT_EQ(image.pixelColor(80, 90), QColor(0, 255, 0)) << describe(image.pixelColor(80, 90));
        EXPECT_EQ(image.pixelColor(160, 90), QColor(0, 0, 0)) << describe(image.pixelColor(160, 90));
        EXPECT_EQ(image.pixelColor(20, 20), Ground) << "outside the bitmap";
    }
}

TEST(MetafileBitmap, JpegAndPngBitmapsAreDrawn)
{
    // A bitmap record may carry a whole JPEG or PNG picture; some writers
    // give it a negative (top-down) height.
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    for (const char* format : { "PNG", "JPEG" }) {
        QByteArray picture;
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(green.save(&buffer, format, 95));
        for (int height : { 8, -8 }) {
            SCOPED_TRACE(testing::Message() << format << ", height " << height);
            QByteArray info(40, '\0');
            for (auto [at, value] : { std::pair { 0, 40 }, { 4, 8 }, { 8, height },
                     { 16, std::strcmp(format, "PNG") == 0 ? 5 : 4 }, { 20, int(picture.size()) } })
                writeLe32(info, at, std::uint32_t(value));
            writeLe16(info, 12, 1);
            EmfWriter emf;
            emf.record(81,
                { 0, 0, 239, 191, 40, 30, 0, 0, 8, 8, 80, info.size(), 80 + info.size(), picture.size(), 0,
                    0x00CC0020, 160, 120 },
                info + picture);
            const QImage image = renderNatural(*LoadMetafile(emf.bytes()));
            const QColor centre = image.pixelColor(120, 90);
            EXPECT_LE(std::abs(centre.green() - 160) + centre.red() + centre.blue(), 6) << describe(centre);
            EXPECT_EQ(image.pixelColor(20, 20), Ground) << "outside the bitmap";
        }
    }
}

// Some writers keep the whole drawing in EMF+ records, carried by GDI
// comments, which the player does not play.
TEST(MetafileEmfPlus, AFileThatDrawsOnlyThroughEmfPlusIsRefusedByName)
{
    // An EMF+ header record (type 0x4001), as such a comment starts, then
    // an EMF+ fill that only an EMF+ player draws.
    const QByteArray plusRecords = QByteArray::fromHex("01400100"
                                                       "1c000000"
                                                       "10000000"
                                                       "021000db"
                                                       "01000000"
                                                       "60000000"
                                                       "60000000"
                                                       "0a400080"
                                                       "10000000"
                                                       "04000000"
                                                       "ff0000ff");
    const auto comment = [&](EmfWriter& emf, std::uint32_t identifier) {
        emf.record(70, { 4 + plusRecords.size(), identifier }, plusRecords);
    };
    constexpr std::uint32_t EmfPlus = 0x2B464D45, Other = 0x12345678;
    const struct {
        const char* what;
        std::function<void(EmfWriter&)> write;
        bool refused;
    } cases[] = {
        { "EMF+ records alone, with GDI settings that draw nothing",
            [&](EmfWriter& emf) {
                comment(emf, EmfPlus);
                emf.record(17, { 1 }); // SETMAPMODE
                comment(emf, EmfPlus);
            },
            true },
        { "EMF+ records with a GDI drawing beside them",
            [&](EmfWriter& emf) {
                comment(emf, EmfPlus);
                drawRectangle(emf);
            },
            false },
        { "another program's comment and no drawing: an empty picture",
            [&](EmfWriter& emf) { comment(emf, Other); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter emf;
        c.write(emf);
        try {
            const PicturePtr picture = LoadMetafile(emf.bytes());
            EXPECT_FALSE(c.refused) << "loaded";
            EXPECT_EQ(picture->naturalSize(), QSize(240, 192));
        } catch (const PictureError& error) {
            EXPECT_TRUE(c.refused) << error.what();
            EXPECT_STREQ(error.what(), "MetaFichier EMF+ non pris en charge");
        }
    }
}

// A path holding three squares at different heights, as a signature or a
// word of outlined text holds its separate strokes, must draw what three
// paths of one square each draw: a move inside a path starts a figure,
// joined to nothing.
TEST(MetafilePath, AMoveStartsANewFigure)
{
    constexpr std::uint32_t BeginPath = 59, EndPath = 60, CloseFigure = 61, FillPath = 62, StrokePath = 64,
                            MoveTo = 27, LineTo = 54, PolylineTo16 = 89, PolyDraw = 56, PolyBezierTo = 5;
    // Each figure is three sides of a square from its top-left corner, left
    // open: filling closes it into the square.
    const QPoint corners[3] = { { 20, 20 }, { 100, 70 }, { 180, 120 } };
    const auto square = [](QPoint at) {
        return QList<QPoint> { at + QPoint(40, 0), at + QPoint(40, 40), at + QPoint(0, 40) };
    };
    struct Case {
        const char* what;
        std::function<void(EmfWriter&, QPoint)> figure;
        std::uint32_t ending;
    };
    const Case cases[] = {
        { "closed lines, filled",
            [&](EmfWriter& emf, QPoint at) {
                emf.record(MoveTo, { at.x(), at.y() });
                for (QPoint p : square(at))
                    emf.record(LineTo, { p.x(), p.y() });
                emf.record(CloseFigure, {});
            },
            FillPath },
        { "open lines, filled",
            [&](EmfWriter& emf, QPoint at) {
                emf.record(MoveTo, { at.x(), at.y() });
                for (QPoint p : square(at))
                    emf.record(LineTo, { p.x(), p.y() });
            },
            FillPath },
        { "open lines, stroked",
            [&](EmfWriter& emf, QPoint at) {
                emf.record(MoveTo, { at.x(), at.y() });
                for (QPoint p : square(at))
                    emf.record(LineTo, { p.x(), p.y() });
            },
            StrokePath },
        { "16-bit polylines from a move, filled",
            [&](EmfWriter& emf, QPoint at) {
                emf.record(MoveTo, { at.x(), at.y() });
                std::vector<std::int64_t> fields { 0, 0, 0, 0, 3 };
                for (QPoint p : square(at))
                    fields.push_back(std::int64_t(std::uint16_t(p.x())) | (std::int64_t(p.y()) << 16));
                emf.record(PolylineTo16, fields);
            },
            FillPath },
        { "curves from a move, filled",
            [&](EmfWriter& emf, QPoint at) {
                emf.record(MoveTo, { at.x(), at.y() });
                QList<QPoint> curve;
                for (QPoint p : square(at))
                    curve << p << p << p; // straight Béziers
                emf.points(PolyBezierTo, curve);
            },
            FillPath },
        { "a PolyDraw that moves first, filled",
            [&](EmfWriter& emf, QPoint at) {
                QList<QPoint> points = square(at);
                points.prepend(at);
                std::vector<std::int64_t> fields { 0, 0, 0, 0, points.size() };
                for (QPoint p : points) {
                    fields.push_back(p.x());
                    fields.push_back(p.y());
                }
                // PT_MOVETO, then PT_LINETO.
                emf.record(PolyDraw, fields, QByteArray::fromHex("06020202"));
            },
            FillPath },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter together, apart;
        for (EmfWriter* emf : { &together, &apart }) {
            emf->brush(qRgb(0, 0, 255));
            emf->pen(0, 3, qRgb(255, 0, 0));
        }
        together.record(BeginPath, {});
        for (QPoint at : corners) {
            apart.record(BeginPath, {});
            c.figure(together, at);
            c.figure(apart, at);
            apart.record(EndPath, {});
            apart.record(c.ending, { 0, 0, 239, 191 });
        }
        together.record(EndPath, {});
        together.record(c.ending, { 0, 0, 239, 191 });
        const QImage expected = renderNatural(*LoadMetafile(apart.bytes()));
        EXPECT_TRUE(sameImage(renderNatural(*LoadMetafile(together.bytes())), expected));
        EXPECT_NE(expected.pixelColor(139, 90), Ground) << "the second square drawn";
        EXPECT_EQ(expected.pixelColor(120, 40), Ground) << "nothing between the squares";
    }
}

// The bounding box of dark pixels in an image.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Under a mapping that mirrors the picture (a negative window extent, as
// charts use to count y upwards), a font's escapement turns the other way
// on the screen: the writer of a chart gives its vertical axis title 270
// degrees for it to read upwards.
TEST(MetafileText, EscapementTurnsTheOtherWayUnderAMirroringMapping)
{
    enum Mapping { Plain, YUp, XLeft };
    enum Runs { Up, Down };
    const struct {
        const char* what;
        Mapping mapping;
        int escapement; // tenths of a degree
        Runs runs;
    } cases[] = {
        { "plain, 90 degrees", Plain, 900, Up },
        { "plain, 270 degrees", Plain, 2700, Down },
        { "y upwards, 270 degrees", YUp, 2700, Up },
        { "y upwards, 90 degrees", YUp, 900, Down },
        { "y upwards, -90 degrees", YUp, -900, Up },
        { "x leftwards, 90 degrees", XLeft, 900, Down },
    };
    constexpr std::uint32_t SetMapMode = 17, SetWindowOrg = 10, SetWindowExt = 9, SetViewportExt = 11,
                            CreateFont = 82, SelectObject = 37, SetTextAlign = 22, TextOutW = 84;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference point is at (120, 96) on the picture whatever the
        // mapping: the text's baseline starts there.
        EmfWriter emf;
        QPoint reference(120, 96);
        if (c.mapping != Plain) {
            emf.record(SetMapMode, { 8 }); // anisotropic
            const bool up = c.mapping == YUp;
            emf.record(SetWindowOrg, { up ? 0 : 240, up ? 192 : 0 });
            emf.record(SetWindowExt, { up ? 240 : -240, up ? -192 : 192 });
            emf.record(SetViewportExt, { 240, 192 });
            reference = up ? QPoint(120, 192 - 96) : QPoint(240 - 120, 96);
        }
        QByteArray face(8 + 64, '\0'); // italic to pitch, then the face name
        face.replace(8, 8, utf16(QStringLiteral("Sans")));
        emf.record(CreateFont, { 3, -16, 0, c.escapement, c.escapement, 400 }, face);
        emf.record(SelectObject, { 3 });
        emf.record(SetTextAlign, { 24 }); // on the baseline
        const QString text = QStringLiteral("Axe vertical");
        // Bounds, graphics mode and scales, then the text's reference point,
        // length, offset, options (no rectangle) and advances (none).
        emf.record(TextOutW, { 0, 0, 0, 0, 1, 0, 0, reference.x(), reference.y(), text.size(), 60, 0x100, 0 },
            utf16(text));
        const QRect ink = inkBox(renderNatural(*LoadMetafile(emf.bytes())));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.height(), 2 * ink.width()) << "turned a quarter";
        if (c.runs == Up) {
            EXPECT_LE(ink.bottom(), 98) << "from the reference point upwards";
            EXPECT_LT(ink.top(), 60);
        } else {
            EXPECT_GE(ink.top(), 94) << "from the reference point downwards";
            EXPECT_GT(ink.bottom(), 132);
        }
    }
}

// GradientFill: bounds, vertex and shape counts, mode, then the vertices
// (x, y, and red, green, blue, alpha in 16 bits each) and the shapes
// (vertex numbers).
void gradientFill(EmfWriter& emf, std::uint32_t mode, const std::vector<std::pair<QPoint, QRgb>>& vertices,
    const std::vector<std::int64_t>& shapes)
{
    std::vector<std::int64_t> fields { 0, 0, 239, 191, std::int64_t(vertices.size()),
        std::int64_t(shapes.size() / (mode == 2 ? 3 : 2)), mode };
    for (const auto& [at, colour] : vertices) {
        fields.push_back(at.x());
        fields.push_back(at.y());
        fields.push_back(std::int64_t(qRed(colour) << 8) | (std::int64_t(qGreen(colour) << 8) << 16));
        fields.push_back(std::int64_t(qBlue(colour) << 8));
    }
    fields.insert(fields.end(), shapes.begin(), shapes.end());
    emf.record(118, fields);
}

TEST(MetafileGradient, RectanglesShadeSmoothlyWithoutSeams)
{
    // Black to blue across the picture, and red to green down it: every
    // pixel within two levels of its place along the gradient (bands of a
    // 64th, or light seams between them, are further off).
    for (const bool vertical : { false, true }) {
        SCOPED_TRACE(vertical ? "down" : "across");
        EmfWriter emf;
        if (vertical)
            gradientFill(
                emf, 1, { { { 0, 0 }, qRgb(255, 0, 0) }, { { 240, 192 }, qRgb(0, 255, 0) } }, { 0, 1 });
        else
            gradientFill(
                emf, 0, { { { 0, 0 }, qRgb(0, 0, 0) }, { { 240, 192 }, qRgb(0, 0, 255) } }, { 0, 1 });
        const QImage image = renderNatural(*LoadMetafile(emf.bytes()));
        int worst = 0;
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 240; ++x) {
                const QColor c = image.pixelColor(x, y);
                const double t = vertical ? (y + 0.5) / 192 : (x + 0.5) / 240;
                const QColor wanted = vertical ? QColor::fromRgbF(float(1 - t), float(t), 0)
                                               : QColor::fromRgbF(0, 0, float(t));
                worst = std::max({ worst, std::abs(c.red() - wanted.red()),
                    std::abs(c.green() - wanted.green()), std::abs(c.blue() - wanted.blue()) });
            }
        }
        EXPECT_LE(worst, 2);
    }
}

TEST(MetafileGradient, TrianglesBlendTheirCornersColours)
{
    EmfWriter emf;
    gradientFill(emf, 2,
        { { { 0, 0 }, qRgb(255, 0, 0) }, { { 240, 0 }, qRgb(0, 255, 0) }, { { 0, 192 }, qRgb(0, 0, 255) } },
        { 0, 1, 2 });
    const QImage image = renderNatural(*LoadMetafile(emf.bytes()));
    const struct {
        QPoint at;
        QColor colour;
    } cases[] = {
        { { 2, 2 }, QColor(250, 3, 2) }, // near the red corner
        { { 236, 1 }, QColor(3, 250, 2) }, // near the green one
        { { 1, 188 }, QColor(1, 3, 250) }, // near the blue one
        { { 80, 64 }, QColor(85, 85, 85) }, // the middle: a third of each
        { { 200, 150 }, Ground }, // outside the triangle
    };
    for (const auto& c : cases) {
        const QColor got = image.pixelColor(c.at);
        const int off = std::max({ std::abs(got.red() - c.colour.red()),
            std::abs(got.green() - c.colour.green()), std::abs(got.blue() - c.colour.blue()) });
        EXPECT_LE(off, 6) << "at (" << c.at.x() << ", " << c.at.y() << "): " << describe(got);
    }
}

} // namespace
