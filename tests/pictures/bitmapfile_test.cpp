// Bitmaps that Qt's reader refuses or colours wrongly, made here byte by
// byte: headers of other sizes, bit fields of other widths, alpha bit
// fields, 2-bit pixels and OS/2's run-length 24-bit pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <vector>

#include "pictureprobe.h"
#include "pictures/bitmapfile.h"

namespace {

void put(QByteArray& to, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to.append(char((value >> (8 * i)) & 0xff));
}

// An information header of size bytes: the fields of the 40-byte header as
// far as size reaches (OS/2's 16-byte one ends after the depth), then the
// masks of the 52- and 56-byte ones, then zeros.
QByteArray infoHeader(int size, qint32 width, qint32 height, int bits, quint32 compression,
    const std::vector<quint32>& masks = {})
{
    QByteArray info;
    put(info, quint32(size), 4);
    put(info, quint32(width), 4);
    put(info, quint32(height), 4);
    put(info, 1, 2);
    put(info, quint32(bits), 2);
    put(info, compression, 4);
    for (int i = 0; i < 5; ++i)
        put(info, 0, 4); // image size, resolutions, colours used and important
    for (quint32 mask : masks)
        put(info, mask, 4);
    info.resize(size, '\0');
    return info;
}

QByteArray bitmapFile(const QByteArray& info, const QByteArray& between, const QByteArray& pixels)
{
    QByteArray file("BM");
    const quint32 offset = 14 + quint32(info.size() + between.size());
    put(file, offset + quint32(pixels.size()), 4);
    put(file, 0, 4);
    put(file, offset, 4);
    return file + info + between + pixels;
}

// Rows of pixels of the given size in bytes each, bottom row first, padded
// to four bytes.
QByteArray rows(const std::vector<std::vector<quint32>>& bottomUp, int bytesPerPixel)
{
    QByteArray data;
    for (const auto& row : bottomUp) {
        QByteArray line;
        for (quint32 pixel : row)
            put(line, pixel, bytesPerPixel);
        line.resize((line.size() + 3) / 4 * 4, '\0');
        data += line;
    }
    return data;
}

QByteArray colourTable(const std::vector<QRgb>& colours, int entryBytes = 4)
{
    QByteArray table;
    for (QRgb c : colours)
        put(table, c & 0xffffff, entryBytes);
    return table;
}

QImage drawnAtNaturalSize(const QByteArray& file)
{
    const PicturePtr picture = LoadPicture(file, QStringLiteral("dessin.bmp"));
    const QSize size = picture->naturalSize();
    return drawn(*picture, size, QRect(QPoint(0, 0), size));
}

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255),
           White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0);

TEST(BitmapFile, FormsQtsReaderRefusesOrColoursWronglyAreDrawnInTheirColours)
{
    struct Case {
        const char* what;
        QByteArray file;
        // The top row's pixels, left to right, on black.
        std::vector<QRgb> top;
    };
    // A pixel of half opacity over black.
    const QRgb halfRed = qRgb(128, 0, 0);
    const Case cases[] = {
        { "56-byte header, 1-5-5-5 with alpha, half of it transparent",
            bitmapFile(infoHeader(56, 3, 2, 16, 3, { 0x7c00, 0x03e0, 0x001f, 0x8000 }), {},
                rows({ { 0xffff, 0xffff, 0xffff }, { 0xfc00, 0x03e0, 0x001f } }, 2)),
            { Red, Black, Black } },
        { "52-byte header, 5-6-5, top down",
            bitmapFile(infoHeader(52, 3, -2, 16, 3, { 0xf800, 0x07e0, 0x001f }), {},
                rows({ { 0xf800, 0x07e0, 0x001f }, { 0xffff, 0xffff, 0xffff } }, 2)),
            { Red, Green, Blue } },
        { "alpha bit fields after a 40-byte header",
            bitmapFile(infoHeader(40, 3, 1, 32, 6), rows({ { 0xff0000, 0xff00, 0xff, 0xff000000 } }, 4),
                rows({ { 0xffff0000, 0x80ff0000, 0xff0000ff } }, 4)),
            { Red, halfRed, Blue } },
        { "10-10-10-2 bit fields",
            bitmapFile(infoHeader(124, 3, 1, 32, 3, { 0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000 }), {},
                rows({ { 0xfff00000, 0xc00ffc00, 0xffffffff } }, 4)),
            { Red, Green, White } },
        { "11-11-10 bit fields",
            bitmapFile(infoHeader(40, 3, 1, 32, 3), rows({ { 0xffe00000, 0x001ffc00, 0x3ff } }, 4),
                rows({ { 0xffe00000, 0x001ffc00, 0x000003ff } }, 4)),
            { Red, Green, Blue } },
        { "2-3-1 bit fields: full brightness is white, not grey",
            bitmapFile(
                infoHeader(40, 2, 1, 16, 3), rows({ { 0x30, 0x0e, 0x01 } }, 4), rows({ { 0x3f, 0x30 } }, 2)),
            { White, Red } },
        { "2-bit pixels",
            bitmapFile(infoHeader(40, 5, 1, 2, 0), colourTable({ Black, Red, Green, Blue }),
                rows({ { 0b00011011, 0b01000000 } }, 1)),
            { Black, Red, Green, Blue, Red } },
        { "OS/2 2.x header of 16 bytes, 8-bit palette",
            bitmapFile(infoHeader(16, 3, 1, 8, 0),
                colourTable(std::vector<QRgb>(256, White)).replace(0, 12, colourTable({ Red, Green, Blue })),
                rows({ { 2, 1, 0 } }, 1)),
            { Blue, Green, Red } },
        // The bottom row three white pixels in a literal run (padded to
        // an even length), the end of the row; the top row a run of two
        // red, a run of one green, the end of the picture.
        { "OS/2 run-length 24-bit pixels",
            bitmapFile(infoHeader(64, 3, 2, 24, 4), {},
                QByteArray::fromHex("0003ffffffffffffffffff00"
                                    "0000"
                                    "020000ff"
                                    "0100ff00"
                                    "0001")),
            { Red, Red, Green } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(NeedsOwnBitmapReader(c.file));
        QImage image;
        try {
            image = drawnAtNaturalSize(c.file);
        } catch (const PictureError& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        ASSERT_EQ(image.width(), int(c.top.size()));
        for (size_t x = 0; x < c.top.size(); ++x)
            EXPECT_TRUE(colourNear(image, QPoint(int(x), 0), QColor(c.top[x]), 1));
    }
}

TEST(BitmapFile, QtsReaderKeepsWhatItReadsRight)
{
    // 24-bit, palette and 8-bit bit-field bitmaps of the usual headers stay
    // with Qt's reader, drawn as before.
    const QByteArray cases[] = {
        bitmapFile(infoHeader(40, 1, 1, 24, 0), {}, rows({ { 0xff0000 } }, 3)),
        bitmapFile(infoHeader(40, 1, 1, 8, 0), colourTable({ Red }), rows({ { 0 } }, 1)),
        bitmapFile(infoHeader(108, 1, 1, 32, 3, { 0xff0000, 0xff00, 0xff, 0xff000000 }), {},
            rows({ { 0xffff0000 } }, 4)),
    };
    for (const QByteArray& file : cases)
        EXPECT_FALSE(NeedsOwnBitmapReader(file));
}

TEST(BitmapFile, DamagedFormsAreRefused)
{
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        { "rows missing",
            bitmapFile(infoHeader(56, 64, 64, 16, 3, { 0xf800, 0x07e0, 0x001f }), {}, QByteArray(100, 'x')) },
        { "a mask past the pixel's bits",
            bitmapFile(infoHeader(52, 1, 1, 16, 3, { 0xf8000, 0x07e0, 0x001f }), {}, rows({ { 0 } }, 2)) },
        { "a mask with a gap",
            bitmapFile(infoHeader(52, 1, 1, 16, 3, { 0xf00f, 0x07e0, 0x0010 }), {}, rows({ { 0 } }, 2)) },
        // 4000 x 4000 pixels in a few bytes of runs.
        { "run-length pixels far beyond the data",
            bitmapFile(infoHeader(64, 4000, 4000, 24, 4), {}, QByteArray::fromHex("0001")) },
        { "run-length rows top down",
            bitmapFile(infoHeader(64, 3, -2, 24, 4), {}, QByteArray::fromHex("0001")) },
        { "more pixels than a decoder may take",
            bitmapFile(
                infoHeader(56, 40000, 40000, 16, 3, { 0xf800, 0x07e0, 0x001f }), {}, QByteArray(16, 'x')) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            LoadPicture(c.file, QStringLiteral("dessin.bmp"));
            ADD_FAILURE() << "loaded";
        } catch (const PictureError& error) {
            EXPECT_STREQ(error.what(), "Image bitmap incorrecte");
        }
    }
}

} // namespace
