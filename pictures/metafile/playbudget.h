#pragma once

#include <QList>
#include <QRectF>
#include <cstdint>
#include <vector>

class QPainterPath;
class QTransform;

// What one play of a metafile may cost, whatever its records ask for. A
// file within the program's 256 MiB cap could otherwise keep gigabytes of
// saved states or spend minutes drawing, at every play.
namespace gdi {
// Records played; the rest are not looked at.
constexpr std::uint64_t MaxRecordsPerPlay = std::uint64_t(1) << 19;
// Points of shapes (a region's rectangle counts four), characters of text
// and pixels of bitmaps decoded; a record that would take more is skipped.
constexpr std::uint64_t MaxPointsPerPlay = std::uint64_t(1) << 21;
constexpr std::uint64_t MaxCharactersPerPlay = std::uint64_t(1) << 20;
constexpr std::uint64_t MaxBitmapPixelsPerPlay = std::uint64_t(1) << 26;
// What the drawings of a play may cost Qt's raster engine, in nanoseconds
// of one core as estimated by PlayBudget; from the drawing that would go
// past it on, the play draws nothing more.
constexpr double MaxDrawingCostPerPlay = 5e8;
// A shape whose smooth (antialiased) edges would cost more than this is
// drawn with hard edges, which cost a small part of it.
constexpr double MaxSmoothShapeCost = 1e8;
// Qt strokes a dashed line dash by dash, each a shape of its own: a line
// that would be cut into more dashes than this is drawn whole.
constexpr double MaxDashesPerLine = 1e5;
// A far-reaching wide line is drawn by intersecting its outline with the
// view, which costs the square of the outline's pieces: fewer dashes there.
constexpr double MaxDashesPerClippedLine = 1e4;
} // namespace gdi

// Whether a line of `length` stays within `limit` dashes when stroked
// with `pattern` (dash and gap lengths in pen widths, as QPen holds them)
// by a pen `width` wide, length and width in the same units. An empty
// pattern is a solid line.
bool DashesWithinLimit(
    double length, const QList<qreal>& pattern, double width, double limit = gdi::MaxDashesPerLine);

// The account of one play against those limits: the same picture comes of
// every play of a file at a given size.
class PlayBudget {
public:
    // visible: the target in the painter's device pixels; empty for a play
    // that only decodes.
    explicit PlayBudget(QRectF visible = QRectF());

    QRectF visible() const { return m_visible; }

    // Take count points, characters or bitmap pixels from what the play
    // may still decode; false when that would be past its limit, and the
    // record asking is then skipped.
    bool takePoints(std::uint64_t count) { return take(m_points, count, gdi::MaxPointsPerPlay); }
    bool takeCharacters(std::uint64_t count) { return take(m_characters, count, gdi::MaxCharactersPerPlay); }
    bool takeBitmapPixels(std::uint64_t count)
    {
        return take(m_bitmapPixels, count, gdi::MaxBitmapPixelsPerPlay);
    }

    // Takes the estimated cost of a drawing (nanoseconds) from what the
    // play may still spend; false when that would be past it: that drawing
    // and all later ones are then skipped.
    bool afford(double cost);
    // Whether nothing more will be drawn, so that playing on is of no use.
    bool spent() const;

    // The cost of filling area pixels of the target (in the painter's
    // device pixels, before clipping), with a drawing's fixed part.
    double areaCost(const QRectF& area) const;
    // What Qt's rasteriser spends on a shape's edges (path mapped to device
    // pixels by toDevice), smooth or hard.
    struct EdgeCost {
        double smooth = 0;
        double hard = 0;
    };
    EdgeCost edgeCost(const QPainterPath& path, const QTransform& toDevice);
    // Shading a pixel of a gradient; laying out and drawing a character.
    static constexpr double ShadedPixelCost = 5;
    static constexpr double CharacterCost = 500;

private:
    static bool take(std::uint64_t& taken, std::uint64_t count, std::uint64_t limit)
    {
        if (count > limit - taken)
            return false;
        taken += count;
        return true;
    }

    QRectF m_visible;
    std::uint64_t m_points = 0, m_characters = 0, m_bitmapPixels = 0;
    double m_spent = 0; // nanoseconds, as estimated
    std::vector<int> m_rowEdges; // edgeCost's count of edges by row
};
