#include "pictures/metafile/playbudget.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

// The costs of Qt's raster engine, in nanoseconds of one core, fitted to
// shapes that each stress one of them: filling a pixel; a drawing's fixed
// part (state changes, setting the rasteriser up); a pixel along an edge;
// and, per row, the edges crossing it, which the rasteriser keeps sorted as
// it sweeps the row: their square, times up to 40 when smooth (200 edges
// across each row take it over a second, 2,000 over thirty, smooth or
// not). An estimate within a few times of what was measured, no more:
// random shapes of long crossing edges cost more than it says.
namespace {

constexpr double kPixelCost = 0.3;
constexpr double kDrawingCost = 10000;
constexpr double kSmoothEdgePixelCost = 200, kHardEdgePixelCost = 1;
constexpr double kHardRowCost = 2;

double smoothRowCost(double crossing)
{
    return crossing * crossing * std::clamp(crossing / 5, 1.0, 40.0);
}

} // namespace

bool PlayBudget::spent() const
{
    return m_spent > gdi::MaxDrawingCostPerPlay;
}

bool PlayBudget::afford(double cost)
{
    if (!(m_spent + cost <= gdi::MaxDrawingCostPerPlay)) {
        m_spent = std::numeric_limits<double>::infinity(); // nothing more is drawn
        return false;
    }
    m_spent += cost;
    return true;
}

bool DashesWithinLimit(double length, const QList<qreal>& pattern, double width, double limit)
{
    if (pattern.isEmpty())
        return true;
    double period = 0;
    for (const qreal piece : pattern)
        period += piece;
    period *= width;
    // A dash and its gap make one piece of each pair in the pattern.
    const double dashes = (length / period) * double(pattern.size() / 2);
    return period > 0 && std::isfinite(dashes) && dashes <= limit;
}

double PlayBudget::areaCost(const QRectF& area) const
{
    const QRectF shown = area.normalized().intersected(m_visible);
    return kDrawingCost + (shown.isEmpty() ? 0 : kPixelCost * shown.width() * shown.height());
}

PlayBudget::EdgeCost PlayBudget::edgeCost(const QPainterPath& path, const QTransform& toDevice)
{
    // Edges go from point to point; curves count their control polygon,
    // which is longer than they are. Only the visible rows count, and only
    // those the shape reaches are looked at.
    const double top = m_visible.top();
    const int rows = std::max(1, int(std::ceil(m_visible.height())));
    if (m_rowEdges.size() != size_t(rows) + 1)
        m_rowEdges.assign(size_t(rows) + 1, 0);
    size_t first = size_t(rows), last = 0;
    double pixels = 0;
    QPointF previous;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = toDevice.map(QPointF(e.x, e.y));
        if (!e.isMoveTo()) {
            pixels += std::min(std::abs(p.x() - previous.x()), m_visible.width())
                + std::min(std::abs(p.y() - previous.y()), m_visible.height());
            const double from = std::clamp(std::min(p.y(), previous.y()) - top, 0.0, double(rows));
            const double to = std::clamp(std::max(p.y(), previous.y()) - top, 0.0, double(rows));
            if (std::isfinite(from) && std::isfinite(to) && to > from) {
                const auto begin = size_t(from), end = size_t(std::min(std::ceil(to), double(rows)));
                ++m_rowEdges[begin];
                --m_rowEdges[end];
                first = std::min(first, begin);
                last = std::max(last, end);
            }
        }
        previous = p;
    }
    double smoothRows = 0, hardRows = 0;
    int crossing = 0;
    for (size_t r = first; r <= last && r < m_rowEdges.size(); ++r) {
        crossing += m_rowEdges[r];
        m_rowEdges[r] = 0;
        smoothRows += smoothRowCost(crossing);
        hardRows += kHardRowCost * double(crossing) * crossing;
    }
    if (!std::isfinite(pixels))
        return { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };
    return { kSmoothEdgePixelCost * pixels + smoothRows, kHardEdgePixelCost * pixels + hardRows };
}

PlayBudget::PlayBudget(QRectF visible)
    : m_visible(visible)
{
}
