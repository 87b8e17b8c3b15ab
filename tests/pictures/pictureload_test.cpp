#include <gtest/gtest.h>

#include <QDir>

#include <jerror.h>

#include "exifjpeg.h"
#include "pictureprobe.h"
#include "tempdir.h"

namespace {

std::string jpegError(int code)
{
    return "Erreur JPEG #" + std::to_string(code);
}

TEST(LoadPicture, NaturalSizeOfEveryFormat)
{
    const struct {
        const char* fixture;
        QSize size;
    } cases[] = {
        { "quadrants.jpg", { 64, 48 } },
        { "upper.JPG", { 64, 48 } },
        { "upper.JPEG", { 40, 30 } },
        { "progressive.jpg", { 64, 48 } },
        { "grey.jpg", { 64, 48 } },
        { "cmyk.jpg", { 64, 48 } },
        { "truncated.jpg", { 256, 192 } },
        // Loading reads the header only: this one fails when drawn.
        { "noquant.jpg", { 64, 48 } },
        { "quadrants.bmp", { 64, 48 } },
        { "upper.BMP", { 64, 48 } },
        { "palette.bmp", { 64, 48 } },
        { "mono.bmp", { 32, 8 } },
        { "alpha.bmp", { 64, 48 } },
        { "empty.bmp", { 0, 0 } },
        // The largest of an icon's images, wherever it stands in the file.
        { "quadrants.ico", { 48, 48 } },
        { "upper.ICO", { 48, 48 } },
        { "png256.ico", { 256, 256 } },
        { "alpha.ico", { 32, 32 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        try {
            const PicturePtr picture = loadPictureAt(fixturePath(c.fixture));
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->naturalSize(), c.size);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// A 36-megapixel photograph saved as a 24-bit bitmap: 108 MB on disk, 145 MB
// decoded, over the 128 MB Qt's readers allow by default. Made at test time,
// its pixels a hole in a sparse file (black).
TEST(LoadPicture, ALargePhotographBitmapLoads)
{
    TestFolder folder;
    const QString path = folder.file("photo.bmp");
    constexpr quint32 width = 7360, height = 4912, stride = width * 3, headers = 14 + 40;
    QByteArray header;
    const auto put = [&header](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header.append(char((value >> (8 * i)) & 0xff));
    };
    header.append("BM");
    put(headers + stride * height, 4); // file size
    put(0, 4);
    put(headers, 4); // where the pixels start
    put(40, 4); // BITMAPINFOHEADER
    put(width, 4);
    put(height, 4);
    put(1, 2); // planes
    put(24, 2); // bits per pixel
    put(0, 4); // uncompressed
    put(stride * height, 4);
    put(3780, 4); // 96 dpi
    put(3780, 4);
    put(0, 4);
    put(0, 4);
    ASSERT_EQ(header.size(), qsizetype(headers));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(header), header.size());
    ASSERT_TRUE(file.resize(qint64(headers) + qint64(stride) * height));
    file.close();

    try {
        const PicturePtr picture = loadPictureAt(path);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->naturalSize(), QSize(int(width), int(height)));
    } catch (const PictureError& error) {
        ADD_FAILURE() << error.what();
    }
}

// An 8-bit run-length bitmap, bottom row first, with a grey ramp palette.
// Each row is painted in runs of at most 255 pixels of index 200 and ended
// by its own code; paintedRows rows are painted, then the end-of-picture
// code leaves the rest blank.
QByteArray runLengthBitmap(quint32 width, quint32 height, quint32 paintedRows)
{
    QByteArray data;
    for (quint32 row = 0; row < paintedRows; ++row) {
        for (quint32 left = width; left > 0;) {
            const quint32 run = std::min<quint32>(left, 255);
            data.append(char(run)).append(char(200));
            left -= run;
        }
        data.append(char(0)).append(char(0)); // end of row
    }
    data.append(char(0)).append(char(1)); // end of picture
    QByteArray file;
    const auto put = [&file](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.append(char((value >> (8 * i)) & 0xff));
    };
    const quint32 offset = 14 + 40 + 256 * 4;
    file.append("BM");
    put(offset + quint32(data.size()), 4);
    put(0, 4);
    put(offset, 4);
    for (quint32 value : { 40u, width, height })
        put(value, 4);
    put(1, 2);
    put(8, 2);
    for (quint32 value : { 1u /* RLE8 */, quint32(data.size()), 3780u, 3780u, 256u, 0u })
        put(value, 4);
    for (int i = 0; i < 256; ++i)
        put(quint32(i) * 0x010101, 4);
    return file + data;
}

TEST(LoadPicture, RunLengthBitmapsMustHoldDataForTheirPixels)
{
    // A run paints at most 255 pixels in two bytes; what the codes skip
    // stays blank. A few bytes declaring a huge picture would take seconds
    // and a gigabyte to decode and shrink.
    TestFolder folder;
    const struct {
        const char* what;
        quint32 width, height, paintedRows;
        bool loads;
    } cases[] = {
        { "small, every row painted", 64, 48, 48, true },
        { "2 megapixels, every row painted", 2000, 1000, 1000, true },
        { "a megapixel, all skipped", 1024, 1024, 0, true },
        { "256 megapixels in a kilobyte", 16000, 16000, 0, false },
        { "2 megapixels, a tenth painted", 2000, 1000, 100, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.file("rle.bmp");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(runLengthBitmap(c.width, c.height, c.paintedRows));
        file.close();
        if (!c.loads) {
            EXPECT_EQ(loadError(path), "Image bitmap incorrecte");
            continue;
        }
        const PicturePtr picture = loadPictureAt(path);
        EXPECT_EQ(picture->naturalSize(), QSize(int(c.width), int(c.height)));
        if (c.paintedRows > 0) {
            const QImage image = drawn(*picture, QSize(8, 8), QRect(0, 0, 8, 8));
            EXPECT_TRUE(colourNear(image, QPoint(4, 4), QColor(200, 200, 200), 2));
        }
    }
}

// One image of an icon file: a square of one colour, 4, 8 or 32 bits deep,
// as a bitmap with its transparency mask (all opaque).
struct IconImage {
    int size;
    int bits;
    QRgb colour;
};

QByteArray iconFile(const std::vector<IconImage>& images)
{
    const auto put = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char((value >> (8 * i)) & 0xff));
    };
    QByteArray directory, data;
    put(directory, 0, 2);
    put(directory, 1, 2); // an icon
    put(directory, quint32(images.size()), 2);
    const quint32 dataStart = 6 + 16 * quint32(images.size());
    for (const IconImage& image : images) {
        QByteArray dib;
        for (quint32 value : { 40u, quint32(image.size), quint32(2 * image.size) })
            put(dib, value, 4);
        put(dib, 1, 2);
        put(dib, quint32(image.bits), 2);
        for (int i = 0; i < 6; ++i)
            put(dib, 0, 4);
        if (image.bits <= 8) {
            put(dib, image.colour & 0xffffff, 4); // index 0
            for (int i = 1; i < (1 << image.bits); ++i)
                put(dib, 0x808080, 4);
        }
        const int rowBytes = (image.size * image.bits + 31) / 32 * 4;
        for (int y = 0; y < image.size; ++y) {
            QByteArray row(rowBytes, '\0');
            if (image.bits == 32) {
                for (int x = 0; x < image.size; ++x) {
                    QByteArray pixel;
                    put(pixel, image.colour | 0xff000000u, 4);
                    row.replace(4 * x, 4, pixel);
                }
            }
            dib += row;
        }
        dib += QByteArray((image.size + 31) / 32 * 4 * image.size, '\0'); // the mask
        directory.append(char(image.size)).append(char(image.size));
        directory.append(char(image.bits <= 8 ? 1 << image.bits : 0)).append('\0');
        put(directory, 1, 2);
        put(directory, quint32(image.bits), 2);
        put(directory, quint32(dib.size()), 4);
        put(directory, dataStart + quint32(data.size()), 4);
        data += dib;
    }
    return directory + data;
}

TEST(LoadPicture, IconShowsTheDeepestImageOfItsLargestSize)
{
    // Windows icons list their 4- and 8-bit images before the 32-bit one of
    // the same size.
    const QRgb blue = qRgb(0, 0, 255), grey = qRgb(96, 96, 96), red = qRgb(255, 0, 0);
    const struct {
        const char* what;
        std::vector<IconImage> images;
        QSize size;
        QRgb colour;
    } cases[] = {
        { "4, 8 then 32 bits", { { 32, 4, blue }, { 32, 8, grey }, { 32, 32, red } }, { 32, 32 }, red },
        { "32 bits first", { { 32, 32, red }, { 32, 4, blue } }, { 32, 32 }, red },
        { "a smaller, deeper image", { { 16, 32, blue }, { 32, 8, red }, { 32, 4, grey } }, { 32, 32 }, red },
        { "one image", { { 16, 4, blue } }, { 16, 16 }, blue },
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.file("icone.ico");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(iconFile(c.images));
        file.close();
        const PicturePtr picture = loadPictureAt(path);
        ASSERT_EQ(picture->naturalSize(), c.size);
        const QImage image = drawn(*picture, c.size, QRect(QPoint(0, 0), c.size));
        EXPECT_TRUE(colourNear(image, QPoint(c.size.width() / 2, c.size.height() / 2), QColor(c.colour), 0));
    }
}

// quadrants.jpg (red, green / blue, white, 64 x 48) with an EXIF block
// after its start giving the orientation, in either byte order.
QByteArray jpegWithOrientation(int orientation, bool bigEndian = true)
{
    QFile file(fixturePath("quadrants.jpg"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return withExifOrientation(file.readAll(), orientation, bigEndian);
}

TEST(LoadPicture, JpegStandsUprightAsItsExifOrientationSays)
{
    // The colours of the corners shown: top left, top right, bottom left,
    // bottom right.
    const QColor R = Qt::red, G = Qt::green, B = Qt::blue, W = Qt::white;
    const struct {
        int orientation;
        QSize size;
        QColor corners[4];
    } cases[] = {
        { 1, { 64, 48 }, { R, G, B, W } },
        { 2, { 64, 48 }, { G, R, W, B } }, // mirrored
        { 3, { 64, 48 }, { W, B, G, R } }, // upside down
        { 4, { 64, 48 }, { B, W, R, G } },
        { 5, { 48, 64 }, { R, B, G, W } },
        { 6, { 48, 64 }, { B, R, W, G } }, // a phone held upright
        { 7, { 48, 64 }, { W, G, B, R } },
        { 8, { 48, 64 }, { G, W, R, B } },
    };
    for (const auto& c : cases) {
        for (const bool bigEndian : { true, false }) {
            SCOPED_TRACE(
                testing::Message() << "orientation " << c.orientation << (bigEndian ? ", MM" : ", II"));
            const QByteArray jpeg = jpegWithOrientation(c.orientation, bigEndian);
            const PicturePtr upright = LoadPicture(jpeg, QStringLiteral("photo.jpg"), kOrientationFromFile);
            ASSERT_EQ(upright->naturalSize(), c.size);
            EXPECT_EQ(upright->orientation(), c.orientation);
            // Shown fitted smaller too, as the chooser's preview shows it.
            for (const int scale : { 1, 2 }) {
                const QSize shown = c.size / scale;
                const QImage image = drawn(*upright, shown, QRect(QPoint(0, 0), shown));
                const int w = shown.width() - 1, h = shown.height() - 1, m = 4 / scale;
                const QPoint at[4] = { { m, m }, { w - m, m }, { m, h - m }, { w - m, h - m } };
                for (int i = 0; i < 4; ++i)
                    EXPECT_TRUE(colourNear(image, at[i], c.corners[i], 40))
                        << "corner " << i << ", scale " << scale;
            }
            // As stored, whatever the tag says: as every picture was shown
            // before.
            const PicturePtr stored = LoadPicture(jpeg, QStringLiteral("photo.jpg"));
            EXPECT_EQ(stored->naturalSize(), QSize(64, 48));
            EXPECT_EQ(stored->orientation(), 1);
        }
    }
}

TEST(LoadPicture, AnOrientationGivenTurnsEveryRasterPicture)
{
    // A secret recorded on a turned picture is shown turned the same way
    // again, whatever the file's own tag (here none).
    for (const char* fixture : { "quadrants.jpg", "quadrants.bmp", "picture.png" }) {
        SCOPED_TRACE(fixture);
        QFile file(fixturePath(fixture));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const PicturePtr picture = LoadPicture(file.readAll(), QString::fromLatin1(fixture), 6);
        ASSERT_EQ(picture->naturalSize(), QSize(48, 64));
        EXPECT_EQ(picture->orientation(), 6);
        const QImage image = drawn(*picture, QSize(48, 64), QRect(0, 0, 48, 64));
        EXPECT_TRUE(colourNear(image, QPoint(4, 4), Qt::blue, 40));
        EXPECT_TRUE(colourNear(image, QPoint(43, 59), Qt::green, 40));
    }
    // A tag that is no orientation, or a damaged EXIF block, leaves the
    // picture as stored.
    for (const int orientation : { 0, 9, 0xFFFF }) {
        const PicturePtr picture = LoadPicture(
            jpegWithOrientation(orientation), QStringLiteral("photo.jpg"), kOrientationFromFile);
        EXPECT_EQ(picture->naturalSize(), QSize(64, 48)) << orientation;
    }
    QByteArray cut = jpegWithOrientation(6);
    cut[16] = char(0x7F); // the directory's offset far past the block
    EXPECT_EQ(
        LoadPicture(cut, QStringLiteral("photo.jpg"), kOrientationFromFile)->naturalSize(), QSize(64, 48));
}

TEST(LoadPicture, FormatComesFromTheExtensionAlone)
{
    TestFolder folder;
    const struct {
        const char* fixture;
        const char* as;
        std::string message;
    } cases[] = {
        // Valid pictures under another format's extension.
        { "quadrants.bmp", "bitmap.jpg", jpegError(JERR_NO_SOI) },
        { "quadrants.jpg", "photo.bmp", "Image bitmap incorrecte" },
        { "quadrants.bmp", "bitmap.ico", "Image icône incorrecte" },
        { "quadrants.jpg", "photo.wmf", "MetaFichier incorrect" },
        { "quadrants.jpg", "photo.EMF", "MetaFichier incorrect" },
        { "quadrants.bmp", "bitmap.JpEg", jpegError(JERR_NO_SOI) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.as);
        EXPECT_EQ(loadError(folder.copyFixture(c.fixture, c.as)), c.message);
    }
}

TEST(LoadPicture, UnknownExtensionShowsItAsWrittenAndTheAcceptedOnes)
{
    // No parentheses of its own: the setup dialog quotes it between its own.
    const std::string accepted = " ; extensions acceptées : .bmp, .emf, .ico, .jpeg, .jpg, .png, .wmf";
    TestFolder folder;
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        { "picture.gif", "Extension de fichier graphique inconnue : .gif" + accepted },
        { "Vacances.Tiff", "Extension de fichier graphique inconnue : .Tiff" + accepted },
        { "sans-extension", "Extension de fichier graphique inconnue : le nom n'en a pas" + accepted },
        { "point-final.", "Extension de fichier graphique inconnue : le nom n'en a pas" + accepted },
        { "plage.jpg.gif", "Extension de fichier graphique inconnue : .gif" + accepted },
        { "photo.jpgx", "Extension de fichier graphique inconnue : .jpgx" + accepted },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadError(folder.copyFixture("picture.png", c.name)), c.message);
    }
}

// crc32 of a PNG chunk's type and data, as the chunk's last four bytes.
quint32 pngCrc(const QByteArray& typeAndData)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : typeAndData) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// picture.png with the size its header declares changed.
QByteArray pngDeclaring(QByteArray png, quint32 width, quint32 height)
{
    const auto putBig = [&png](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at
    // 20, its CRC after 13 bytes of data, at 29.
    putBig(16, width);
    putBig(20, height);
    putBig(29, pngCrc(png.mid(12, 17)));
    return png;
}

TEST(LoadPicture, PngIsReadLikeABitmap)
{
    TestFolder folder;
    for (const char* name : { "quadrants.png", "Vacances.PNG" }) {
        SCOPED_TRACE(name);
        const PicturePtr picture = loadPictureAt(folder.copyFixture("picture.png", name));
        ASSERT_EQ(picture->naturalSize(), QSize(64, 48));
        const QImage image = drawn(*picture, QSize(64, 48), QRect(0, 0, 64, 48));
        EXPECT_TRUE(colourNear(image, QPoint(8, 8), Qt::red, 0));
        EXPECT_TRUE(colourNear(image, QPoint(56, 8), Qt::green, 0));
        EXPECT_TRUE(colourNear(image, QPoint(8, 40), Qt::blue, 0));
        EXPECT_TRUE(colourNear(image, QPoint(56, 40), Qt::white, 0));
    }

    QFile original(fixturePath("picture.png"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray png = original.readAll();
    const struct {
        const char* what;
        QByteArray bytes;
        const char* name;
        std::string message;
    } refused[] = {
        { "not a PNG", "This is not a picture.", "texte.png", "Image PNG incorrecte" },
        { "empty", "", "vide.png", "Image PNG incorrecte" },
        { "cut in its data", png.left(png.size() / 2), "coupee.png", "Image PNG incorrecte" },
        // 40000 x 40000 pixels over 64 x 48 of data: more than a decoder may
        // take, refused before anything is set aside.
        { "a forged size", pngDeclaring(png, 40000, 40000), "enorme.png", "Image PNG incorrecte" },
        // The format comes from the extension alone, both ways.
        { "a PNG named as a bitmap", png, "dessin.bmp", "Image bitmap incorrecte" },
        { "a JPEG named as a PNG", QByteArray("\xff\xd8\xff\xe0", 4), "photo.png", "Image PNG incorrecte" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const QString path = folder.file(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(loadError(path), c.message);
    }
}

TEST(LoadPicture, InvalidContentsGiveTheirFormatsMessage)
{
    TestFolder folder;
    const struct {
        const char* fixture;
        const char* as; // null: read in place
        std::string message;
    } cases[] = {
        { "notjpeg.jpg", nullptr, jpegError(JERR_NO_SOI) },
        { "empty.jpg", nullptr, jpegError(JERR_INPUT_EMPTY) },
        { "damaged.bmp", nullptr, "Image bitmap incorrecte" },
        { "truncated.bmp", nullptr, "Image bitmap incorrecte" },
        // Declares 100000 x 100000 pixels: refused, not allocated.
        { "huge.bmp", nullptr, "Image bitmap incorrecte" },
        // 27 bytes, too short for the header it declares (found by fuzzing:
        // the reader made a picture of a gigabyte from it).
        { "header-cut-huge.bmp", nullptr, "Image bitmap incorrecte" },
        // 27 bytes whose header size (8) is none the reader knows: it reads
        // the old 16-bit header, 28002 x 6256 pixels, and no pixel at all
        // (found by fuzzing: 1.3 s and 390 MB).
        { "odd-header-huge.bmp", nullptr, "Image bitmap incorrecte" },
        { "damaged.ico", nullptr, "Image icône incorrecte" },
        // Unlike a bitmap, an empty icon is no picture.
        { "empty.bmp", "vide.ico", "Image icône incorrecte" },
        { "notjpeg.jpg", "dessin.wmf", "MetaFichier incorrect" },
        { "empty.bmp", "vide.emf", "MetaFichier incorrect" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.as ? c.as : c.fixture);
        const QString path = c.as ? folder.copyFixture(c.fixture, c.as) : fixturePath(c.fixture);
        EXPECT_EQ(loadError(path), c.message);
    }
}

} // namespace
