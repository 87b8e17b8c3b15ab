// What one play of a metafile may cost, and the image that later paints
// reuse: hostile files, made here record by record, stay within bounds.
#include <gtest/gtest.h>

#include <QPaintEngine>
#include <climits>
#include <cmath>
#include <limits>

#include "metafilebytes.h"
#include "pictures/metafile/gdidevice.h"
#include "pictures/metafile/playbudget.h"

namespace {

constexpr std::uint32_t SaveDC = 33, RestoreDC = 34, SetBkMode = 18, SetRop2 = 20, Rectangle = 43,
                        Polygon = 3, CreateBrush = 39, SelectObject = 37, CreatePen = 38, MoveToEx = 27,
                        LineTo = 54;
const QColor Red(255, 0, 0), Green(0, 160, 0), Blue(0, 0, 255);

void brush(EmfWriter& emf, QColor colour)
{
    emf.record(CreateBrush, { 2, 0, EmfWriter::colourRef(colour.rgb()), 0 });
    emf.record(SelectObject, { 2 });
}

// A red square at (200, 150)-(230, 180): drawn or not tells whether the
// play got to the end.
void marker(EmfWriter& emf)
{
    brush(emf, Red);
    emf.record(Rectangle, { 200, 150, 230, 180 });
}

bool markerShows(const QImage& image)
{
    return image.pixelColor(215, 165) == Red;
}

// A polygon zigzagging edges times between the top and the bottom of the
// picture: every row is crossed by all its edges.
std::vector<std::int64_t> zigzag(int edges)
{
    std::vector<std::int64_t> fields { 0, 0, 0, 0, edges + 1 };
    for (int i = 0; i <= edges; ++i) {
        fields.push_back(i * 180 / edges);
        fields.push_back(i % 2 ? 191 : 0);
    }
    return fields;
}

TEST(MetafileLimits, SaveDCPastTheKeptStatesIsCounted)
{
    // The states kept stop at MaxSavedStates; a level saved past them is
    // counted, so that going back past it reaches the right kept state.
    GdiDevice device(nullptr, QTransform(), QRectF(), QSizeF(1, 1));
    for (std::size_t i = 0; i < 4 * gdi::MaxSavedStates; ++i)
        device.saveDC();
    EXPECT_EQ(device.savedStates(), gdi::MaxSavedStates);

    EmfWriter emf;
    brush(emf, Red);
    for (std::size_t i = 1; i < gdi::MaxSavedStates; ++i)
        emf.record(SaveDC, {});
    brush(emf, Green);
    emf.record(SaveDC, {}); // the last state kept: green
    for (int i = 0; i < 3; ++i)
        emf.record(SaveDC, {}); // counted only
    brush(emf, Blue);
    emf.record(RestoreDC, { -4 });
    emf.record(Rectangle, { 0, 0, 100, 100 });
    emf.record(RestoreDC, { 1 });
    emf.record(Rectangle, { 120, 0, 220, 100 });
    const QImage image = renderNatural(*LoadMetafile(emf.bytes()));
    EXPECT_EQ(image.pixelColor(50, 50), Green);
    EXPECT_EQ(image.pixelColor(170, 50), Red);
}

TEST(MetafileLimits, APlayStopsAtItsLimits)
{
    const struct {
        const char* what;
        std::function<void(EmfWriter&)> spend;
        bool markerShows;
    } cases[] = {
        { "records up to the limit",
            [](EmfWriter& emf) {
                for (std::uint64_t i = 0; i + 10 < gdi::MaxRecordsPerPlay; ++i)
                    emf.record(SetBkMode, { 1 });
            },
            true },
        { "records past the limit",
            [](EmfWriter& emf) {
                for (std::uint64_t i = 0; i < gdi::MaxRecordsPerPlay; ++i)
                    emf.record(SetBkMode, { 1 });
            },
            false },
        { "whole-picture fills past what a play may draw",
            [](EmfWriter& emf) {
                brush(emf, Blue);
                for (int i = 0; i < 100000; ++i)
                    emf.record(Rectangle, { -10, -10, 250, 200 });
            },
            false },
        { "a shape whose edges would take seconds",
            [](EmfWriter& emf) {
                brush(emf, Blue);
                emf.record(Polygon, zigzag(20000));
            },
            false },
        // Skipped alone: the marker after it shows.
        { "a polygon of more points than a play takes",
            [](EmfWriter& emf) {
                brush(emf, Blue);
                std::vector<std::int64_t> points { 0, 0, 0, 0, std::int64_t(gdi::MaxPointsPerPlay) + 1 };
                for (std::uint64_t i = 0; i <= gdi::MaxPointsPerPlay; ++i) {
                    points.push_back(i % 2 ? 239 : 0);
                    points.push_back(i % 3 ? 191 : 0);
                }
                emf.record(Polygon, points);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter emf;
        c.spend(emf);
        marker(emf);
        const QImage image = renderNatural(*LoadMetafile(emf.bytes()));
        EXPECT_EQ(markerShows(image), c.markerShows);
        if (std::string(c.what).find("polygon") != std::string::npos) {
            EXPECT_EQ(image.pixelColor(120, 20), Ground) << "the polygon skipped";
        }
    }
}

TEST(MetafileLimits, ACostlyShapeIsDrawnWithHardEdges)
{
    // 300 edges across every row would take Qt's smooth rasteriser most of
    // a second: the shape is drawn without antialiasing, every pixel blue
    // or untouched.
    EmfWriter emf;
    brush(emf, Blue);
    emf.record(SelectObject, { 0x80000008 }); // NULL_PEN
    emf.record(Polygon, zigzag(300));
    const QImage image = renderNatural(*LoadMetafile(emf.bytes()));
    int blue = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c == Blue;
            other += c != Blue && c != Ground;
        }
    EXPECT_GT(blue, 1000);
    EXPECT_EQ(other, 0);
}

TEST(MetafileLimits, DashesBeyondTheLimitMakeAWholeLine)
{
    const QList<qreal> dash { 4, 2 }; // a period of 6 pen widths, one dash
    const QList<qreal> dashDot { 4, 2, 1, 2 }; // 9 pen widths, two dashes
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double length;
        QList<qreal> pattern;
        double width;
        bool within;
        double limit = gdi::MaxDashesPerLine;
    } cases[] = {
        { 1e12, {}, 1, true }, // solid
        { 6e5, dash, 1, true }, // 100,000 dashes
        { 6e5 + 6, dash, 1, false },
        { 6e7, dash, 100, true }, // a wider pen, longer dashes
        { 4.5e5, dashDot, 1, true }, // 50,000 periods of two dashes
        { 4.5e5 + 9, dashDot, 1, false },
        { 10, { 0, 0 }, 1, false }, // dashes of no length
        { 10, dash, 0, false },
        { inf, dash, 1, false },
        { std::nan(""), dash, 1, false },
        { 6e4, dash, 1, true, gdi::MaxDashesPerClippedLine }, // 10,000 dashes, cut out of the view
        { 6e4 + 6, dash, 1, false, gdi::MaxDashesPerClippedLine },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashesWithinLimit(c.length, c.pattern, c.width, c.limit), c.within)
            << c.length << " long, " << c.pattern.size() << " pieces, " << c.width << " wide";
}

TEST(MetafileLimits, ALineTooLongForItsDashesIsDrawnWhole)
{
    // Cut into dashes, this line would be hundreds of millions of shapes:
    // Qt's stroker took gigabytes for it. It is drawn whole, and the play
    // goes on to the end.
    EmfWriter emf;
    emf.record(CreatePen, { 3, 1 /* PS_DASH */, 0, 0, EmfWriter::colourRef(Blue.rgb()) });
    emf.record(SelectObject, { 3 });
    emf.record(MoveToEx, { -2000000000, 95 });
    emf.record(LineTo, { 2000000000, 95 });
    marker(emf);
    const QImage image = renderNatural(*LoadMetafile(emf.bytes()));
    EXPECT_TRUE(markerShows(image));
    int gaps = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, 95); // the ground's grey shows through a little
        gaps += c.blue() < 200 || c.red() > 60;
    }
    EXPECT_EQ(gaps, 0);
}

// A paint device that only counts what it is asked to draw.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++images; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        ++images;
    }
    void drawPath(const QPainterPath&) override { ++shapes; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++shapes; }
    void drawRects(const QRectF*, int) override { ++shapes; }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++shapes; }
    Type type() const override { return QPaintEngine::User; }
    int images = 0;
    int shapes = 0;
};

class CountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 480;
        case PdmHeight:
            return 384;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return 0;
        }
    }
    mutable CountingEngine engine;
};

TEST(MetafileLimits, PaintsReuseTheDrawingOfTheirSize)
{
    // Played once for each size shown, into an image that the paints of
    // that size draw; a picture whose drawing combines its colours with
    // what lies beneath is played onto the painter itself at each paint.
    EmfWriter xor_;
    brush(xor_, Blue);
    xor_.record(SetRop2, { 7 }); // R2_XORPEN
    xor_.record(Rectangle, { 10, 10, 100, 100 });
    const struct {
        const char* what;
        QByteArray bytes;
        int images, shapes; // after the paints below
    } cases[] = {
        { "shapes.emf", fixtureBytes(QStringLiteral("shapes.emf")), 4, 0 },
        { "placeable.wmf", fixtureBytes(QStringLiteral("placeable.wmf")), 4, 0 },
        { "a rectangle drawn in XOR", xor_.bytes(), 0, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr picture = LoadMetafile(c.bytes);
        CountingDevice device;
        for (const QRect target : { QRect(0, 0, 240, 192), QRect(0, 0, 240, 192), QRect(100, 50, 240, 192),
                 QRect(0, 0, 480, 384) }) {
            QPainter painter(&device);
            picture->draw(painter, target);
        }
        EXPECT_EQ(device.engine.images, c.images);
        EXPECT_EQ(device.engine.shapes > 0, c.shapes > 0) << device.engine.shapes << " shapes";
    }
}

} // namespace
