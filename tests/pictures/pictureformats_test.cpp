/*
 * Checks the standard picture-format table, which holds seven entries in a fixed order, each with
 * an extension, a French description and a kind. Lookup ignores case but matches only whole
 * extensions, and adding an extension again replaces the earlier entry. Further tests cover how an
 * extension is taken from a path and how the libjpeg scale numerator is picked from a natural size
 * and a target size.
 */
#include <gtest/gtest.h>

#include "pictures/jpegpicture.h"
#include "pictures/pictureformats.h"

namespace {

TEST(PictureFormats, StandardTableHoldsTheSevenFormatsInOrder)
{
    struct Entry {
        const char* extension;
        const char* description;
        PictureKind kind;
    };
    const Entry expected[] = {
        { "wmf", "MétaFichiers", PictureKind::Metafile },
        { "emf", "MétaFichiers évolués", PictureKind::EnhancedMetafile },
        { "ico", "Icônes", PictureKind::Icon },
        { "bmp", "Bitmaps", PictureKind::Bitmap },
        { "jpeg", "Fichier image JPEG", PictureKind::Jpeg },
        { "jpg", "Fichier image JPEG", PictureKind::Jpeg },
        { "png", "Fichier image PNG", PictureKind::Png },
    };
    const auto& entries = StandardPictureFormats().entries();
    // ASSERT rather than EXPECT, so that a count mismatch stops before the loop reads past the end
    // of expected.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].extension.toStdString(), expected[i].extension);
        EXPECT_EQ(entries[i].description.toStdString(), expected[i].description);
        EXPECT_EQ(entries[i].kind, expected[i].kind);
    }
}

TEST(PictureFormats, LookupIgnoresCaseAndKnowsOnlyTheSeven)
{
    const PictureFormatTable& table = StandardPictureFormats();
    const struct {
        const char* extension;
        const char* found; // null: not in the table
    } cases[] = {
        { "jpg", "jpg" },
        { "JPG", "jpg" },
        { "Jpeg", "jpeg" },
        { "BMP", "bmp" },
        { "iCo", "ico" },
        { "EMF", "emf" },
        { "wmf", "wmf" },
        { "png", "png" },
        { "PNG", "png" },
        { "gif", nullptr },
        { "", nullptr },
        { "jp", nullptr },
        { "jpgx", nullptr },
        { " bmp", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The empty, "jp", "jpgx" and " bmp" cases show that find neither trims nor matches a
        // prefix or a part.
        const PictureFormat* format = table.find(QString::fromUtf8(c.extension));
        if (c.found == nullptr) {
            EXPECT_EQ(format, nullptr);
        } else {
            ASSERT_NE(format, nullptr);
            // find returns the entry as stored, in lower case, whatever case was asked for.
            EXPECT_EQ(format->extension.toStdString(), c.found);
        }
    }
}

TEST(PictureFormats, LaterEntryHidesEarlierOne)
{
    PictureFormatTable table;
    table.add("bmp", "first", PictureKind::Bitmap);
    table.add("ico", "other", PictureKind::Icon);
    // "BMP" differs only in case from "bmp" and comes after "ico", yet it still replaces the first
    // entry, description and kind alike.
    table.add("BMP", "second", PictureKind::Jpeg);
    const PictureFormat* format = table.find(u"Bmp");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->description, "second");
    EXPECT_EQ(format->kind, PictureKind::Jpeg);
}

TEST(PictureExtension, IsTheFileNamePartAfterTheLastDotAsWritten)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        { "/home/anne/Images/plage.jpg", "jpg" },
        { "/home/anne/Images/Plage.JPeG", "JPeG" },
        { "photo.tar.gz", "gz" },
        { "/home/anne/vacances.2023/plage", "" },
        { "sans-extension", "" },
        { "plage.", "" },
        { "/home/anne/.cache", "cache" },
        { "", "" },
    };
    // Only the file name's last dot counts. A dot in a directory gives "", a trailing dot gives
    // "", and ".cache" gives "cache"; case is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PictureExtension(QString::fromUtf8(c.path)).toStdString(), c.extension);
    }
}

TEST(JpegScale, IsTheSmallestEighthThatCoversTheTarget)
{
    const struct {
        QSize natural, target;
        int numerator;
    } cases[] = {
        { { 6000, 4000 }, { 1620, 1080 }, 3 }, // 2250 x 1500; 2/8 would give 1500 wide
        { { 1600, 1200 }, { 1440, 1080 }, 8 },
        { { 800, 600 }, { 100, 75 }, 1 }, // exactly an eighth
        { { 800, 600 }, { 101, 75 }, 2 }, // one pixel too wide for 1/8
        { { 800, 600 }, { 100, 76 }, 2 }, // the height alone decides
        { { 801, 601 }, { 101, 76 }, 1 }, // libjpeg rounds the output up
        { { 64, 48 }, { 64, 48 }, 8 },
        { { 64, 48 }, { 128, 96 }, 8 }, // never above full size
        { { 64, 48 }, { 1, 1 }, 1 },
    };
    // Numerator n gives an output of the natural size times n/8, rounded up. The smallest n
    // covering the target in both dimensions wins, and n is capped at 8. For 6000x4000 to
    // 1620x1080, n=2 gives 1500 wide, too narrow, so n=3 gives 2250x1500.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.natural.width() << "x" << c.natural.height() << " to "
                                        << c.target.width() << "x" << c.target.height());
        EXPECT_EQ(JpegScaleNumerator(c.natural, c.target), c.numerator);
    }
}

} // namespace
