// Metafiles as other programs write them: header layouts, paths, text,
// bitmaps and gradients that the fixtures of tests/data do not show, each
// made here record by record.
#include <gtest/gtest.h>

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

} // namespace
