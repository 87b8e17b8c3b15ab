// The page-to-device mapping of the GDI device: mapping modes, window and
// viewport, on a 96 dpi device.
#include <gtest/gtest.h>

#include <functional>

#include "pictures/metafile/pagemapping.h"

namespace {

// Pixels per millimetre in each axis, about 3.78, given both to setMapMode and to toDevice.
const QSizeF Dpi96(96 / 25.4, 96 / 25.4);

struct MappingCase {
    const char* name;
    std::function<void(PageMapping&)> setUp;
    QPointF page;
    QPointF device;
};

class PageMappingTest : public ::testing::TestWithParam<MappingCase> { };

TEST_P(PageMappingTest, MapsPageToDevice)
{
    // Each case builds a fresh PageMapping, runs its set-up calls in order, then maps one page
    // point with the matrix returned by toDevice.
    const MappingCase& c = GetParam();
    PageMapping mapping;
    c.setUp(mapping);
    const QPointF device = mapping.toDevice(Dpi96).map(c.page);
    // A tolerance of 1e-6 allows for the fractional scales of the metric and English modes.
    EXPECT_NEAR(device.x(), c.device.x(), 1e-6);
    EXPECT_NEAR(device.y(), c.device.y(), 1e-6);
}

// Equals Dpi96's components; it expresses the metric cases in millimetres.
const double Mm = 96 / 25.4; // pixels in a millimetre

INSTANTIATE_TEST_SUITE_P(Modes, PageMappingTest,
    ::testing::Values(MappingCase { "TextModeMovesOrigins",
                          [](PageMapping& m) {
                              // In text mode, device = page - window origin + viewport origin, so
                              // (15, 30) gives (15 - 10 + 100, 30 - 20 + 200) = (105, 210).
                              m.setWindowOrg({ 10, 20 });
                              m.setViewportOrg({ 100, 200 });
                          },
                          { 15, 30 }, { 105, 210 } },
        MappingCase { "TextModeIgnoresExtents",
            [](PageMapping& m) {
                // Text mode stays one page unit to one pixel whatever the extents, so (7, 9) maps
                // to (7, 9).
                m.setWindowExt({ 10, 10 });
                m.setViewportExt({ 500, 500 });
            },
            { 7, 9 }, { 7, 9 } },
        MappingCase { "LoMetricRunsUpwards", [](PageMapping& m) { m.setMapMode(gdi::MapLoMetric, Dpi96); },
            { 100, 100 }, { 10 * Mm, -10 * Mm } },
        MappingCase { "HiMetric", [](PageMapping& m) { m.setMapMode(gdi::MapHiMetric, Dpi96); },
            { 2540, -2540 }, { 96, 96 } },
        MappingCase { "LoEnglish", [](PageMapping& m) { m.setMapMode(gdi::MapLoEnglish, Dpi96); }, { 100, 0 },
            { 96, 0 } },
        MappingCase { "HiEnglish", [](PageMapping& m) { m.setMapMode(gdi::MapHiEnglish, Dpi96); },
            { 1000, 500 }, { 96, -48 } },
        MappingCase { "Twips",
            [](PageMapping& m) {
                // 1440 twips make an inch, which is 96 pixels. y runs upwards, so page y 1440
                // gives -96 + 300 = 204.
                m.setMapMode(gdi::MapTwips, Dpi96);
                m.setViewportOrg({ 0, 300 });
            },
            { 1440, 1440 }, { 96, 204 } },
        MappingCase { "AnisotropicStretchesEachAxis",
            [](PageMapping& m) {
                // x: (2500 - 100) * 240 / 2400 + 10 = 250; y: (1540 - 100) * 288 / 1440 + 20 =
                // 308.
                m.setMapMode(gdi::MapAnisotropic, Dpi96);
                m.setWindowOrg({ 100, 100 });
                m.setWindowExt({ 2400, 1440 });
                m.setViewportOrg({ 10, 20 });
                m.setViewportExt({ 240, 288 });
            },
            { 2500, 1540 }, { 250, 308 } },
        MappingCase { "IsotropicKeepsTheAspect",
            [](PageMapping& m) {
                // The scales 240/2400 = 0.1 and 288/1440 = 0.2 are reduced to the smaller one on
                // both axes, so (2400, 1440) maps to (240, 144).
                m.setMapMode(gdi::MapIsotropic, Dpi96);
                m.setWindowExt({ 2400, 1440 });
                m.setViewportExt({ 240, 288 });
            },
            { 2400, 1440 }, { 240, 144 } },
        MappingCase { "IsotropicKeepsTheSigns",
            [](PageMapping& m) {
                m.setMapMode(gdi::MapIsotropic, Dpi96);
                m.setWindowExt({ 2400, 1440 });
                // The smaller scale is taken by magnitude, but y keeps the viewport's minus sign
                // and gives -144.
                m.setViewportExt({ 240, -288 });
            },
            { 2400, 1440 }, { 240, -144 } },
        MappingCase { "ZeroExtentIsRefused",
            [](PageMapping& m) {
                m.setMapMode(gdi::MapAnisotropic, Dpi96);
                m.setWindowExt({ 20, 20 });
                // An extent with a zero component is ignored, leaving (20, 20); then page 20 * 10
                // / 20 = 10 on each axis.
                m.setWindowExt({ 0, 40 });
                m.setViewportExt({ 10, 10 });
            },
            { 20, 20 }, { 10, 10 } },
        MappingCase { "ScaledWindowExtent",
            [](PageMapping& m) {
                m.setMapMode(gdi::MapAnisotropic, Dpi96);
                m.setWindowExt({ 100, 100 });
                m.setViewportExt({ 100, 100 });
                // Multiplies the window extent by 2/1 in x and 1/2 in y, giving (200, 50), which
                // maps onto the 100 x 100 viewport.
                m.scaleWindowExt(2, 1, 1, 2);
            },
            { 200, 50 }, { 100, 100 } },
        MappingCase { "ZeroDenominatorIsRefused",
            [](PageMapping& m) {
                m.setMapMode(gdi::MapAnisotropic, Dpi96);
                // A zero denominator leaves the extents alone, so the mapping stays one to one.
                m.scaleWindowExt(2, 0, 2, 0);
            },
            { 3, 4 }, { 3, 4 } },
        MappingCase { "AnisotropicStartsFromTheModeLeft",
            [](PageMapping& m) {
                m.setMapMode(gdi::MapLoMetric, Dpi96);
                // Switching to anisotropic keeps LoMetric's scale and y direction, giving the same
                // result as the LoMetric case.
                m.setMapMode(gdi::MapAnisotropic, Dpi96);
            },
            { 100, 100 }, { 10 * Mm, -10 * Mm } },
        MappingCase { "UnknownModeIsRefused",
            [](PageMapping& m) {
                m.setMapMode(gdi::MapTwips, Dpi96);
                // 42 is no mapping mode, so twips stay in force and 1440 still maps to 96.
                m.setMapMode(42, Dpi96);
            },
            { 1440, 0 }, { 96, 0 } }),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

} // namespace
