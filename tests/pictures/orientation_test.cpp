#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include "exifjpeg.h"
#include "pictures/orientation.h"

namespace {

const QByteArray kStart("\xFF\xD8", 2);
const QByteArray kScan("\xFF\xDA\x00\x02", 4); // the picture's data would follow

// A marker segment of the given kind and payload, its length counted right.
QByteArray segment(int marker, const QByteArray& payload)
{
    QByteArray out;
    out.append(char(0xFF)).append(char(marker));
    out.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return out + payload;
}

// Only the markers before the picture's data are read: a file of markers
// alone stands for a photograph.
TEST(ExifOrientation, ReadsTheTagInEitherByteOrder)
{
    for (const bool bigEndian : { true, false }) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QByteArray file
                = kStart + exifSegment(exifOrientationBlock(orientation, bigEndian)) + kScan;
            EXPECT_EQ(ExifOrientation(file), orientation) << (bigEndian ? "MM " : "II ") << orientation;
        }
    }
}

TEST(ExifOrientation, FindsTheTagWhereFilesPutIt)
{
    const auto word = [](quint32 value, int bytes) { return exifWord(value, bytes, true); };
    // A directory whose orientation is its second entry.
    const QByteArray secondEntry = QByteArray("MM") + word(42, 2) + word(8, 4) + word(2, 2) + word(0x010F, 2)
        + word(2, 2) + word(4, 4) + word(0, 4) // the maker, elsewhere
        + word(0x0112, 2) + word(3, 2) + word(1, 4) + word(6, 2) + word(0, 2) + word(0, 4);
    // A directory that does not start right after the header.
    const QByteArray laterDirectory = QByteArray("MM") + word(42, 2) + word(12, 4) + word(0, 4) + word(1, 2)
        + word(0x0112, 2) + word(3, 2) + word(1, 4) + word(6, 2) + word(0, 2) + word(0, 4);
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        { "after a JFIF header",
            kStart + segment(0xE0, "JFIF\0\1\1") + exifSegment(exifOrientationBlock(6)) },
        { "after an XMP block",
            kStart + segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>")
                + exifSegment(exifOrientationBlock(6)) },
        { "after fill bytes", kStart + QByteArray("\xFF\xFF", 2) + exifSegment(exifOrientationBlock(6)) },
        { "as a second entry", kStart + exifSegment(secondEntry) },
        { "in a directory further on", kStart + exifSegment(laterDirectory) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExifOrientation(c.file + kScan), 6) << c.what;
}

// Whatever a file holds, the answer is an orientation: 1 unless a whole,
// well-formed tag lies within its EXIF block.
TEST(ExifOrientation, DamagedOrHostileDataGivesNone)
{
    const auto word = [](quint32 value, int bytes) { return exifWord(value, bytes, true); };
    const QByteArray good = exifOrientationBlock(6);
    const auto withDirectoryAt = [&](quint32 offset) {
        QByteArray tiff = good;
        tiff.replace(4, 4, word(offset, 4));
        return kStart + exifSegment(tiff);
    };
    const auto withEntryCount = [&](quint32 count) {
        QByteArray tiff = good;
        tiff.replace(8, 2, word(count, 2));
        return kStart + exifSegment(tiff);
    };
    const auto withType = [&](quint32 type) {
        QByteArray tiff = good;
        tiff.replace(12, 2, word(type, 2));
        return kStart + exifSegment(tiff);
    };
    const QByteArray whole = kStart + exifSegment(good);
    // The block's length says it ends before the tag's value, which still
    // lies in the file after it.
    QByteArray shortBlock = whole;
    shortBlock[5] = char(whole.size() - 4 - 12);
    // Two entries counted, the tag in the second, the block holding one.
    QByteArray pastEntries = kStart
        + exifSegment(QByteArray("MM") + word(42, 2) + word(8, 4) + word(2, 2) + word(0x010F, 2) + word(2, 2)
            + word(4, 4) + word(0, 4));
    pastEntries += word(0x0112, 2) + word(3, 2) + word(1, 4) + word(6, 2) + word(0, 2);

    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        { "nothing", QByteArray() },
        { "no JPEG start", exifSegment(good) },
        { "only the start", kStart },
        { "after the picture's data starts", kStart + kScan + exifSegment(good) },
        { "after the file's end", kStart + QByteArray("\xFF\xD9", 2) + exifSegment(good) },
        { "a byte that is no marker", kStart + QByteArray("\x00", 1) + exifSegment(good) },
        { "a segment longer than the file", kStart + QByteArray("\xFF\xE1\xFF\xFF", 4) + good },
        { "a segment length under 2", kStart + QByteArray("\xFF\xE1\x00\x01", 4) + exifSegment(good) },
        { "the file cut inside the block", whole.left(whole.size() - 6) },
        { "the block ending before the value", shortBlock },
        { "no EXIF name", kStart + segment(0xE1, QByteArray("Exif\0", 5) + good) },
        { "an empty block", kStart + exifSegment(QByteArray()) },
        { "a header cut short", kStart + exifSegment(good.left(7)) },
        { "an unknown byte order", kStart + exifSegment("MI" + good.mid(2)) },
        { "a wrong magic number", kStart + exifSegment(good.left(2) + word(43, 2) + good.mid(4)) },
        { "the directory past the block", withDirectoryAt(0x7FFFFFFF) },
        { "the directory at the last 32-bit offset", withDirectoryAt(0xFFFFFFFF) },
        { "the directory inside the header", withDirectoryAt(2) },
        { "no entries", withEntryCount(0) },
        { "the tag as a LONG", withType(4) },
        { "the entry counted but not held", pastEntries },
        { "a value of 0", kStart + exifSegment(exifOrientationBlock(0)) },
        { "a value of 9", kStart + exifSegment(exifOrientationBlock(9)) },
        { "a value of 65535", kStart + exifSegment(exifOrientationBlock(0xFFFF)) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExifOrientation(c.file), 1) << c.what;
    // More entries counted than the block holds: those it holds are read,
    // no further.
    EXPECT_EQ(ExifOrientation(withEntryCount(0xFFFF)), 6);
}

// The turn of each orientation, applied as pictures apply it, on a picture
// 3 wide and 2 high: the size it stands at, and where its top corners go.
TEST(OrientationTransform, StandsStoredPixelsUpright)
{
    QImage stored(3, 2, QImage::Format_RGB32);
    stored.fill(Qt::black);
    stored.setPixel(0, 0, qRgb(255, 0, 0)); // top left: red
    stored.setPixel(2, 0, qRgb(0, 255, 0)); // top right: green
    const struct {
        int orientation;
        QSize size;
        QPoint red, green;
    } cases[] = {
        { 1, { 3, 2 }, { 0, 0 }, { 2, 0 } },
        { 2, { 3, 2 }, { 2, 0 }, { 0, 0 } },
        { 3, { 3, 2 }, { 2, 1 }, { 0, 1 } },
        { 4, { 3, 2 }, { 0, 1 }, { 2, 1 } },
        { 5, { 2, 3 }, { 0, 0 }, { 0, 2 } },
        { 6, { 2, 3 }, { 1, 0 }, { 1, 2 } },
        { 7, { 2, 3 }, { 1, 2 }, { 1, 0 } },
        { 8, { 2, 3 }, { 0, 2 }, { 0, 0 } },
        { 0, { 3, 2 }, { 0, 0 }, { 2, 0 } }, // no orientation: as stored
        { 9, { 3, 2 }, { 0, 0 }, { 2, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        const QImage upright = stored.transformed(OrientationTransform(c.orientation));
        ASSERT_EQ(upright.size(), c.size);
        EXPECT_EQ(OrientedSize(stored.size(), c.orientation), c.size);
        EXPECT_EQ(OrientationTransposes(c.orientation), c.size != stored.size());
        EXPECT_EQ(upright.pixel(c.red), qRgb(255, 0, 0));
        EXPECT_EQ(upright.pixel(c.green), qRgb(0, 255, 0));
    }
}

} // namespace
