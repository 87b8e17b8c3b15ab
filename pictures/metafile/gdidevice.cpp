/*
 * Plays GDI drawing calls onto an optional QPainter while keeping the device context's state (pen,
 * brush, mapping, clip, raster mode, current position) and a capped stack of saved states. Each
 * call maps its logical coordinates through the world transform and the page mapping to device
 * pixels, then through m_deviceToTarget to the target and through the painter's own transform
 * (m_base). Every drawing call first widens the device bounds with include, even with no painter.
 * Figures go through shape: inside beginPath they collect in device units in m_path until a fill,
 * stroke or clip call uses them; otherwise paint charges a PlayBudget, calls prepare to apply clip
 * and modes, and draws. The constructor saves the painter and the destructor restores it, so calls
 * must fall within the object's lifetime.
 */
#include "pictures/metafile/gdidevice.h"

#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "pictures/metafile/uprightimage.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// Inverts only the linear part, dropping the translation, so a brush transform undoes scaling,
// rotation and shear but not position; a singular mapping gives the identity.
QTransform linearInverse(const QTransform& t)
{
    bool invertible = false;
    const QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    const QTransform inverse = linear.inverted(&invertible);
    return invertible ? inverse : QTransform();
}

// Square root of the absolute determinant: the mean linear scale. A scale of (2, 8) gives sqrt(16)
// = 4, and a mirrored mapping gives the same value as the unmirrored one.
double areaScale(const QTransform& t)
{
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// Hatch indices 0 to 5 map to Qt patterns; every other value fills solid.
Qt::BrushStyle hatchStyle(std::uint32_t hatch)
{
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2: // HS_FDIAGONAL, top left to bottom right
        return Qt::FDiagPattern;
    case 3: // HS_BDIAGONAL
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    case 5:
        return Qt::DiagCrossPattern;
    default: // the solid "hatches" of EMF+ fallbacks
        return Qt::SolidPattern;
    }
}

// Hatches and patterns keep their size in pixels whatever the mapping.
QBrush makeBrush(const LogBrush& b, const QTransform& drawToPixels)
{
    // A null brush fills nothing, a pattern style whose image is null falls back to its solid
    // colour, and hatches and patterns are given the inverse linear transform so that they keep
    // their pixel size.
    switch (b.style) {
    case gdi::BrushNull:
        return Qt::NoBrush;
    case gdi::BrushHatched: {
        QBrush brush(b.colour, hatchStyle(b.hatch));
        brush.setTransform(linearInverse(drawToPixels));
        return brush;
    }
    case gdi::BrushPattern:
    case gdi::BrushDibPattern:
    case gdi::BrushDibPatternPt:
        if (!b.pattern.isNull()) {
            QBrush brush(b.pattern);
            brush.setTransform(linearInverse(drawToPixels));
            return brush;
        }
        return QBrush(b.colour);
    default:
        return QBrush(b.colour);
    }
}

// Qt's rasteriser walks every pixel along a filled shape's edges, shown or
// not, so a fill or a wide stroke reaching millions of pixels past the
// picture (metafile coordinates go up to 2^31) takes seconds. Such an area
// is cut to the part that can show, the visible box (in device pixels)
// enlarged on every side: returns that box in path units, or nothing for
// shapes that stay near the picture. penWidth is in path units. One-pixel
// pens are left to Qt, which draws only their visible part.
std::optional<QPainterPath> farReachingView(
    const QPainterPath& path, const QTransform& pathToDevice, double penWidth, const QRectF& visible)
{
    // The margin is the visible box's larger side, at least 16: an 800 by 600 box grows to 2400 by
    // 2200 around the same centre.
    const double margin = std::max({ visible.width(), visible.height(), 16.0 });
    const QRectF near = visible.adjusted(-margin, -margin, margin, margin);
    // Twice the pen's width in device pixels, so that caps, joins and miters count towards how far
    // the shape reaches.
    const double reach = penWidth * areaScale(pathToDevice) * 2;
    if (near.contains(pathToDevice.mapRect(path.controlPointRect()).adjusted(-reach, -reach, reach, reach)))
        return std::nullopt;
    bool invertible = false;
    const QTransform deviceToPath = pathToDevice.inverted(&invertible);
    // Without an inverse the view cannot be brought into path units, and the shape is drawn whole.
    if (!invertible)
        return std::nullopt;
    QPainterPath view;
    // A polygon rather than a rectangle, since a rotating or shearing mapping turns the device box
    // into a general quadrilateral in path units.
    view.addPolygon(deviceToPath.map(QPolygonF(near)));
    view.closeSubpath();
    return view;
}

// QPen refuses widths from 32768 up.
constexpr double MaxPenWidth = 16384;

// unitScale: pen width units to drawing units; pixelScale: drawing units to
// pixels. A pen thinner than a pixel draws one pixel wide, as GDI does.
// Returns the pen and its width in drawing units (0 for one pixel); a pen
// wider than MaxPenWidth has that width and must be drawn scaled.
std::pair<QPen, double> makePen(const LogPen& p, double unitScale, double pixelScale)
{
    QPen pen(p.colour);
    // Widths beyond any screen are cut down to one; not-a-number ones (from
    // a degenerate mapping) draw as thin as possible.
    double width = p.width * unitScale;
    // For example, with pixelScale 2, a width of 1e6 units becomes 5e4, that is 1e5 pixels.
    if (width * pixelScale > 1e5)
        width = 1e5 / pixelScale;
    // NaN fails the ">= 1" comparison and is caught there as well: a width of 0.3 units at
    // pixelScale 2 is 0.6 pixels and becomes a hairline.
    const bool hairline = p.cosmetic || !(width * pixelScale >= 1) || !std::isfinite(width);
    if (hairline) {
        pen.setWidthF(0);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        // Only the pen itself is capped; the returned width stays uncapped, so paint can see that
        // it must scale the stroke.
        pen.setWidthF(std::min(width, MaxPenWidth));
        // Any end cap or join value not listed, including zero, falls to the round one.
        switch (p.style & gdi::PenEndCapMask) {
        case gdi::PenEndCapSquare:
            pen.setCapStyle(Qt::SquareCap);
            break;
        case gdi::PenEndCapFlat:
            pen.setCapStyle(Qt::FlatCap);
            break;
        default:
            pen.setCapStyle(Qt::RoundCap);
        }
        switch (p.style & gdi::PenJoinMask) {
        case gdi::PenJoinBevel:
            pen.setJoinStyle(Qt::BevelJoin);
            break;
        case gdi::PenJoinMiter:
            pen.setJoinStyle(Qt::MiterJoin);
            break;
        default:
            pen.setJoinStyle(Qt::RoundJoin);
        }
    }
    switch (p.style & gdi::PenStyleMask) {
    case gdi::PenDash:
        pen.setStyle(Qt::DashLine);
        break;
    case gdi::PenDot:
    case gdi::PenAlternate:
        pen.setStyle(Qt::DotLine);
        break;
    case gdi::PenDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case gdi::PenDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case gdi::PenUserStyle: {
        // Qt measures dashes in pen widths, GDI in logical units.
        const double unit = hairline ? 1 / pixelScale : std::min(width, MaxPenWidth);
        QList<qreal> pattern;
        double total = 0;
        for (double d : p.dashes) {
            // Negative dash lengths become zero.
            pattern.append(std::max(d * unitScale / unit, 0.0));
            total += pattern.back();
        }
        // Qt takes on/off pairs, so an odd list is repeated: [3, 1, 2] becomes [3, 1, 2, 3, 1, 2],
        // and dashes and gaps swap on the second pass.
        if (pattern.size() % 2 == 1)
            pattern.append(pattern);
        // An all-zero pattern is not set, and the pen keeps the solid style it was built with.
        if (total > 0)
            pen.setDashPattern(pattern);
        break;
    }
    default:
        break;
    }
    return { pen, hairline ? 0.0 : width };
}

// The modes whose result depends on pixels already drawn; they set m_readsDestination.
bool combinesWithDestination(QPainter::CompositionMode mode)
{
    return mode == QPainter::RasterOp_NotDestination || mode == QPainter::RasterOp_SourceXorDestination
        || mode == QPainter::RasterOp_SourceAndDestination || mode == QPainter::RasterOp_SourceOrDestination;
}

// The composition of a pen drawing in a binary raster mode (SetROP2), when
// it is not a plain copy.
std::optional<QPainter::CompositionMode> rop2Composition(int rop2)
{
    // Every other value, including R2_NOP, gives nothing; prepare handles R2_NOP itself.
    switch (rop2) {
    case 4: // R2_NOTCOPYPEN
        return QPainter::RasterOp_NotSource;
    case 6: // R2_NOT
        return QPainter::RasterOp_NotDestination;
    case 7: // R2_XORPEN
        return QPainter::RasterOp_SourceXorDestination;
    case 9: // R2_MASKPEN
        return QPainter::RasterOp_SourceAndDestination;
    case 15: // R2_MERGEPEN
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return std::nullopt;
    }
}

// Other raster operations give nothing and keep the composition prepare chose from the pen's
// raster mode.
std::optional<QPainter::CompositionMode> imageComposition(std::uint32_t rop)
{
    switch (rop) {
    case gdi::RopSrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case gdi::RopSrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case gdi::RopSrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case gdi::RopNotSrcCopy:
        return QPainter::RasterOp_NotSource;
    default:
        return std::nullopt;
    }
}

} // namespace

GdiDevice::GdiDevice(
    QPainter* painter, const QTransform& deviceToTarget, const QRectF& target, QSizeF pixelsPerMm)
    : m_painter(painter)
    , m_deviceToTarget(deviceToTarget)
    , m_pixelsPerMm(pixelsPerMm)
{
    // The state starts from stock objects, as a fresh device context does.
    m_state.pen = std::get<LogPen>(stockObject(7));
    m_state.brush = std::get<LogBrush>(stockObject(0));
    m_state.font = std::get<LogFont>(stockObject(13));
    // With no painter the device still tracks state and bounds, so render without a painter and
    // check can decode the records.
    if (m_painter && !m_painter->isActive())
        m_painter = nullptr; // a painter on an empty image: nothing to draw
    if (!m_painter)
        return;
    // Saved here and restored by the destructor, so the clip, transform and modes set while
    // playing do not leak to the caller.
    m_painter->save();
    m_base = m_painter->transform();
    // The frame clip is held in target coordinates and, where the painter already clips, shrinks
    // to the part of the target inside that clip.
    m_frameClip.addRect(target);
    if (m_painter->hasClipping())
        m_frameClip = m_frameClip.intersected(m_painter->clipPath());
    // The budget is sized from the target as it lands in the painter's device pixels.
    m_budget = PlayBudget(m_base.mapRect(target));
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
}

GdiDevice::~GdiDevice()
{
    // Restores only when the constructor kept the painter, pairing its save.
    if (m_painter)
        m_painter->restore();
}

QTransform GdiDevice::logicalToDevice() const
{
    // QTransform maps row vectors, so the world transform applies first and the page mapping
    // second.
    return m_state.world * m_state.page.toDevice(m_pixelsPerMm);
}

// The union is taken edge by edge, so a zero-height box, such as that of a horizontal line, still
// widens the bounds; non-finite boxes are dropped.
void GdiDevice::include(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right())
        || !std::isfinite(r.bottom()))
        return;
    if (!m_hasBounds) {
        m_bounds = r;
        m_hasBounds = true;
        return;
    }
    m_bounds.setLeft(std::min(m_bounds.left(), r.left()));
    m_bounds.setTop(std::min(m_bounds.top(), r.top()));
    m_bounds.setRight(std::max(m_bounds.right(), r.right()));
    m_bounds.setBottom(std::max(m_bounds.bottom(), r.bottom()));
}

void GdiDevice::setMapMode(int mode)
{
    m_state.page.setMapMode(mode, m_pixelsPerMm);
}

void GdiDevice::setWorldTransform(const QTransform& transform)
{
    // A perspective or non-finite transform is ignored and the previous world transform stays.
    if (transform.isAffine() && std::isfinite(transform.m11()) && std::isfinite(transform.m12())
        && std::isfinite(transform.m21()) && std::isfinite(transform.m22()) && std::isfinite(transform.dx())
        && std::isfinite(transform.dy()))
        m_state.world = transform;
}

void GdiDevice::modifyWorldTransform(const QTransform& transform, std::uint32_t mode)
{
    // With QTransform's row vectors, left multiplying applies the new transform before the current
    // one; unknown modes change nothing.
    switch (mode) {
    case 1: // MWT_IDENTITY
        m_state.world = QTransform();
        break;
    case 2: // MWT_LEFTMULTIPLY
        setWorldTransform(transform * m_state.world);
        break;
    case 3: // MWT_RIGHTMULTIPLY
        setWorldTransform(m_state.world * transform);
        break;
    case 4: // MWT_SET
        setWorldTransform(transform);
        break;
    default:
        break;
    }
}

void GdiDevice::saveDC()
{
    // Past gdi::MaxSavedStates the save is only counted, so that restore levels stay numbered as
    // GDI numbers them.
    if (m_saved.size() < gdi::MaxSavedStates)
        m_saved.push_back(m_state);
    else
        ++m_uncountedSaves;
}

void GdiDevice::restoreDC(int which)
{
    // Negative: that many levels back; positive: the instance of that number.
    // Levels past those kept were saved without their state: going back to
    // one of them leaves the state as it is.
    const std::int64_t count = std::int64_t(m_saved.size()) + m_uncountedSaves;
    // With 3 saved states and 2 counted saves, count is 5: -1 keeps 4, a level without state, so
    // only the count drops to 1; -3 keeps 2, restoring saved[2] and trimming the stack to 2; 2
    // keeps 1; 6 is out of range and ignored.
    const std::int64_t keep = which < 0 ? count + which : std::int64_t(which) - 1;
    if (which == 0 || keep < 0 || keep >= count)
        return;
    m_uncountedSaves = std::max<std::int64_t>(keep - std::int64_t(m_saved.size()), 0);
    if (keep >= std::int64_t(m_saved.size()))
        return;
    m_state = m_saved[static_cast<std::size_t>(keep)];
    m_saved.resize(static_cast<std::size_t>(keep));
    // The restored state may hold another clip, so prepare must set it again.
    m_clipDirty = true;
}

void GdiDevice::noteComposition(std::optional<QPainter::CompositionMode> mode)
{
    // The flag is sticky and also takes the pen's raster mode, so once any call reads the
    // destination it stays set.
    const std::optional<QPainter::CompositionMode> pen = rop2Composition(m_state.rop2);
    m_readsDestination = m_readsDestination || (mode && combinesWithDestination(*mode))
        || (pen && combinesWithDestination(*pen));
}

void GdiDevice::shape(QPainterPath logical, bool closed, bool continues)
{
    // The fill rule follows the current polygon fill mode at the time of the call.
    logical.setFillRule(m_state.fillMode == gdi::FillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    const QTransform toDevice = logicalToDevice();
    // Bounds are recorded whether the figure draws or only joins the path.
    include(toDevice.mapRect(logical.boundingRect()));
    if (m_inPath) {
        // Path figures are stored in device units so that a later change of mapping cannot move
        // them.
        const QPainterPath device = toDevice.map(logical);
        // connectPath joins the new piece to the end of the open figure with a line; otherwise it
        // starts a new subpath.
        if (continues && m_figureOpen)
            m_path.connectPath(device);
        else
            m_path.addPath(device);
        m_figureOpen = continues && !closed;
        return;
    }
    // Only closed shapes get the brush; the path is in logical units, as pen widths are, hence one
    // pen unit per path unit.
    paint(logical, toDevice * m_deviceToTarget, 1, closed ? &m_state.brush : nullptr, true);
}

void GdiDevice::paint(const QPainterPath& path, const QTransform& pathToTarget, double penUnitsPerPathUnit,
    const LogBrush* brush, bool stroke, std::optional<QPainter::CompositionMode> composition)
{
    // Noted before the painter check, so decoding without a painter still learns whether the
    // drawing reads its destination.
    noteComposition(composition);
    if (!m_painter)
        return;
    const QTransform full = pathToTarget * m_base;
    const bool fills = brush && brush->style != gdi::BrushNull;
    const bool drawsPen = stroke && (m_state.pen.style & gdi::PenStyleMask) != gdi::PenNull;
    auto [pen, width] = makePen(m_state.pen, penUnitsPerPathUnit, areaScale(full));
    if (m_budget.spent())
        return;
    // Dashes far too fine for the line's length would each be stroked as a
    // shape of its own: such a line is drawn whole. A hairline's dashes are
    // measured in pixels.
    if (drawsPen && pen.style() != Qt::SolidLine
        && !DashesWithinLimit(path.length(), pen.dashPattern(), width > 0 ? width : 1 / areaScale(full)))
        pen.setStyle(Qt::SolidLine);
    // A wide pen is drawn by filling its outline, which runs along both its
    // sides.
    const PlayBudget::EdgeCost edges = m_budget.edgeCost(path, full);
    // A fill counts as one outline and a pen as one, or two when wider than a pixel: a fill with a
    // 3-pixel pen is three times the path's edge cost.
    const double outlines = (fills ? 1 : 0) + (drawsPen ? (width * areaScale(full) > 1 ? 2 : 1) : 0);
    // Beyond gdi::MaxSmoothShapeCost the shape is charged its hard edge cost and drawn without
    // antialiasing.
    const bool smooth = outlines * edges.smooth <= gdi::MaxSmoothShapeCost;
    // The area cost applies only to fills.
    const double cost = m_budget.areaCost(fills ? full.mapRect(path.controlPointRect()) : QRectF())
        + outlines * (smooth ? edges.smooth : edges.hard);
    // Over budget the shape is skipped, not cut short.
    if (!m_budget.afford(cost))
        return;
    // prepare refuses under R2_NOP, after the budget has been charged.
    if (!prepare(pathToTarget))
        return;
    m_painter->setRenderHint(QPainter::Antialiasing, smooth);
    // Set after prepare so that a call's own composition overrides the one prepare derives from
    // the pen's raster mode.
    if (composition && m_painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        m_painter->setCompositionMode(*composition);
    const std::optional<QPainterPath> view
        = farReachingView(path, full, drawsPen ? width : 0, m_base.mapRect(m_frameClip.boundingRect()));
    if (fills)
        m_painter->fillPath(view ? path.intersected(*view) : path, makeBrush(*brush, full));
    if (!drawsPen)
        return;
    if (view && width > 0) {
        // Dashed too: each dash of so wide a pen is itself a vast area.
        if (!DashesWithinLimit(path.length(), pen.dashPattern(), width, gdi::MaxDashesPerClippedLine))
            pen.setStyle(Qt::SolidLine);
        QPainterPathStroker outline(pen);
        outline.setWidth(width);
        // The wide pen's outline is built in path units, cut to the view and filled with the pen's
        // brush, so Qt never walks its far edges.
        m_painter->fillPath(outline.createStroke(path).intersected(*view), pen.brush());
    } else if (width == 0) {
        // A one-pixel line on pixel edges would smear over two rows; GDI
        // draws it on the row of its coordinates.
        m_painter->setTransform(full * QTransform::fromTranslate(0.5, 0.5));
        m_painter->strokePath(path, pen);
    } else if (width <= MaxPenWidth) {
        m_painter->strokePath(path, pen);
    } else {
        // Wider than QPen takes in these units: stroke in larger ones.
        const double k = width / MaxPenWidth;
        m_painter->setTransform(QTransform::fromScale(k, k) * full);
        m_painter->strokePath(QTransform::fromScale(1 / k, 1 / k).map(path), pen);
    }
}

bool GdiDevice::prepare(const QTransform& drawToTarget)
{
    // Clips are held in target coordinates, so they are set under m_base alone, and only when
    // changed since the last time.
    if (m_clipDirty) {
        m_painter->setTransform(m_base);
        m_painter->setClipPath(m_state.clip ? m_state.clip->intersected(m_frameClip) : m_frameClip);
        m_clipDirty = false;
    }
    m_painter->setTransform(drawToTarget * m_base);
    m_painter->setBackgroundMode(
        m_state.backgroundMode == gdi::BackgroundOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->setBackground(m_state.backgroundColour);
    // Halftone stretching is the one mode that smooths scaled images.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_state.stretchMode == gdi::StretchHalftone);
    // Antialiasing and opacity are reset on every call, since paint and drawImage change them
    // afterwards.
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setOpacity(1);
    // R2_NOP draws nothing, but the state above is still applied.
    if (m_state.rop2 == 11) // R2_NOP
        return false;
    QPainter::CompositionMode mode
        = rop2Composition(m_state.rop2).value_or(QPainter::CompositionMode_SourceOver);
    // Raster modes the paint engine lacks fall back to plain source-over drawing.
    if (mode != QPainter::CompositionMode_SourceOver
        && !m_painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        mode = QPainter::CompositionMode_SourceOver;
    m_painter->setCompositionMode(mode);
    return true;
}

void GdiDevice::moveTo(QPointF point)
{
    // In a path, the next line or curve starts a new figure here, joined
    // to none before it.
    m_state.position = point;
    m_figureOpen = false;
}

void GdiDevice::lineTo(QPointF point)
{
    // Draws from the current position and continues the open figure in a path.
    QPainterPath path(m_state.position);
    path.lineTo(point);
    m_state.position = point;
    shape(path, false, true);
}

void GdiDevice::polyline(const QPolygonF& points)
{
    // Fewer than two points draw nothing; a polyline neither uses nor moves the current position.
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    shape(path, false, false);
}

void GdiDevice::polylineTo(const QPolygonF& points)
{
    // Starts at the current position and leaves it on the last point.
    if (points.isEmpty())
        return;
    QPainterPath path(m_state.position);
    for (const QPointF& p : points)
        path.lineTo(p);
    m_state.position = points.back();
    shape(path, false, true);
}

void GdiDevice::polyBezier(const QPolygonF& points)
{
    // Each curve takes three points after the first; leftovers are dropped: 6 points draw one
    // curve and ignore the last two.
    if (points.size() < 4)
        return;
    QPainterPath path(points[0]);
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    shape(path, false, false);
}

void GdiDevice::polyBezierTo(const QPolygonF& points)
{
    // Starts at the current position, which moves to the end of each complete curve; fewer than
    // three points draw nothing.
    if (points.size() < 3)
        return;
    QPainterPath path(m_state.position);
    for (qsizetype i = 0; i + 2 < points.size(); i += 3) {
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
        m_state.position = points[i + 2];
    }
    shape(path, false, true);
}

void GdiDevice::polyDraw(const QPolygonF& points, const QList<std::uint8_t>& types)
{
    // Each type byte holds one of these kinds, with the close flag as an extra bit that is masked
    // off before comparing.
    constexpr std::uint8_t CloseFigure = 1;
    constexpr std::uint8_t LineTo = 2;
    constexpr std::uint8_t BezierTo = 4;
    constexpr std::uint8_t MoveTo = 6;
    QPainterPath path(m_state.position);
    const qsizetype count = std::min(points.size(), types.size());
    // Moving first starts a figure of its own.
    const bool continues = count == 0 || (types[0] & ~CloseFigure) != MoveTo;
    for (qsizetype i = 0; i < count; ++i) {
        const std::uint8_t type = types[i] & ~CloseFigure;
        if (type == MoveTo) {
            path.moveTo(points[i]);
        } else if (type == LineTo) {
            path.lineTo(points[i]);
        } else if (type == BezierTo && i + 2 < count && (types[i + 1] & ~CloseFigure) == BezierTo
            && (types[i + 2] & ~CloseFigure) == BezierTo) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            break;
        }
        // After a curve i points at its third point, so the position and the close flag come from
        // the curve's end.
        m_state.position = points[i];
        if (types[i] & CloseFigure)
            path.closeSubpath();
    }
    shape(path, false, continues);
}

void GdiDevice::polygon(const QPolygonF& points)
{
    // A polygon needs at least two points and is closed, so it gets the brush.
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    shape(path, true, false);
}

void GdiDevice::polyPolygon(const QList<QPolygonF>& polygons)
{
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        // Polygons under two points are skipped without ending the others.
        if (polygon.size() < 2)
            continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    shape(path, true, false);
}

void GdiDevice::polyPolyline(const QList<QPolygonF>& polylines)
{
    QPainterPath path;
    for (const QPolygonF& polyline : polylines)
        if (polyline.size() >= 2)
            path.addPolygon(polyline);
    shape(path, false, false);
}

void GdiDevice::rectangle(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    shape(path, true, false);
}

void GdiDevice::roundRect(const QRectF& box, QSizeF corner)
{
    QPainterPath path;
    // GDI gives the corner ellipse's full width and height, Qt takes radii: a 20 by 10 corner
    // becomes radii of 10 and 5; signs are ignored.
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    shape(path, true, false);
}

void GdiDevice::ellipse(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    shape(path, true, false);
}

QPainterPath GdiDevice::arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind) const
{
    const QRectF r = box.normalized();
    QPainterPath path(m_state.position);
    // A flat box gives a path holding only the current position.
    if (r.width() == 0 || r.height() == 0)
        return path;
    const QPointF c = r.center();
    // The radials cross the ellipse at these parametric angles (Qt's, y down).
    auto angle = [&](QPointF p) {
        // Dividing by the box's sides gives the parametric angle, not the geometric one: in a 200
        // by 100 box, a point 100 right and 100 up of the centre gives about 63.4 degrees, not 45.
        return std::atan2(-(p.y() - c.y()) / r.height(), (p.x() - c.x()) / r.width()) * 180 / Pi;
    };
    const double a0 = angle(start);
    const double a1 = angle(end);
    // The arc direction holds on the device: a mirroring mapping turns it.
    const bool positive = m_state.clockwise == (logicalToDevice().determinant() < 0);
    // The sweep is forced into (0, 360] or [-360, 0), so equal start and end radials draw a full
    // ellipse, as GDI does.
    double sweep = a1 - a0;
    if (positive)
        while (sweep <= 0)
            sweep += 360;
    else
        while (sweep >= 0)
            sweep -= 360;
    switch (kind) {
    // A pie starts at the centre; a chord and an arc start on the ellipse, leaving the current
    // position out; ArcTo keeps it, so arcTo draws a line from it to the arc's start.
    case ArcKind::Pie:
        path = QPainterPath(c);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
        break;
    case ArcKind::Chord:
        path = QPainterPath();
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
        break;
    case ArcKind::Arc:
        path = QPainterPath();
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        break;
    case ArcKind::ArcTo:
        path.arcTo(r, a0, sweep);
        break;
    }
    return path;
}

void GdiDevice::arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind)
{
    const QPainterPath path = arcPath(box, start, end, kind);
    // Only ArcTo moves the current position and continues the figure; chords and pies are closed
    // and get the brush.
    if (kind == ArcKind::ArcTo)
        m_state.position = path.currentPosition();
    shape(path, kind == ArcKind::Chord || kind == ArcKind::Pie, kind == ArcKind::ArcTo);
}

void GdiDevice::angleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees)
{
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
        return;
    // The angles are negated under a mirroring mapping so that the arc turns the same way on the
    // device.
    const double sign = logicalToDevice().determinant() < 0 ? -1 : 1;
    QPainterPath path(m_state.position);
    // The sweep is held to ten turns; the path starts at the current position, so a line joins it
    // to the arc's start.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), sign * startDegrees,
        sign * std::clamp(sweepDegrees, -3600.0, 3600.0));
    m_state.position = path.currentPosition();
    shape(path, false, true);
}

void GdiDevice::setPixel(QPointF point, const QColor& colour)
{
    // The pixel is the device cell holding the point, drawn under m_deviceToTarget since its box
    // is already in device units.
    const QPointF p = toDevice(point);
    const QRectF pixel(std::floor(p.x()), std::floor(p.y()), 1, 1);
    include(pixel);
    noteComposition(std::nullopt);
    if (!m_painter || !m_budget.afford(m_budget.areaCost(QRectF())) || !prepare(m_deviceToTarget))
        return;
    m_painter->fillRect(pixel, colour);
}

void GdiDevice::gradientRect(
    QPointF from, QPointF to, const QColor& fromColour, const QColor& toColour, bool vertical)
{
    // The gradient runs along x, or along y when vertical, from the first corner's colour to the
    // second's, in logical units that the painter's transform then maps.
    const QRectF box = QRectF(from, to).normalized();
    const QTransform toTarget = logicalToDevice() * m_deviceToTarget;
    include(logicalToDevice().mapRect(box));
    noteComposition(std::nullopt);
    // An empty rectangle still widens the bounds but draws nothing.
    if (!m_painter || box.isEmpty() || !m_budget.afford(m_budget.areaCost((toTarget * m_base).mapRect(box)))
        || !prepare(toTarget))
        return;
    // One linear gradient over the whole rectangle: no bands, no seams.
    QLinearGradient gradient(from, vertical ? QPointF(from.x(), to.y()) : QPointF(to.x(), from.y()));
    gradient.setColorAt(0, fromColour);
    gradient.setColorAt(1, toColour);
    QPainterPath path;
    path.addRect(box);
    m_painter->fillPath(path, gradient);
}

void GdiDevice::gradientTriangle(const std::array<QPointF, 3>& corners, const std::array<QColor, 3>& colours)
{
    const QPolygonF logical { corners[0], corners[1], corners[2] };
    include(logicalToDevice().mapRect(logical.boundingRect()));
    noteComposition(std::nullopt);
    if (!m_painter)
        return;
    // Shaded pixel by pixel at the painter's device pixels, over the part
    // of the triangle's box that shows; its edges clip the shading.
    const QTransform toPixels = logicalToDevice() * m_deviceToTarget * m_base;
    const QPolygonF triangle = toPixels.map(logical);
    // Cut to the budget's visible box, so a huge triangle shades only pixels that can show.
    const QRect box = triangle.boundingRect().intersected(m_budget.visible()).toAlignedRect();
    const QPointF a = triangle[0], b = triangle[1], c = triangle[2];
    // Twice the signed area; a degenerate or NaN area is skipped, as its weights would divide by
    // zero.
    const double area = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
    if (box.isEmpty() || !(std::abs(area) > 1e-9)
        || !m_budget.afford(
            m_budget.areaCost(box) + PlayBudget::ShadedPixelCost * double(box.width()) * box.height()))
        return;
    QImage shading(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (shading.isNull())
        return;
    for (int y = 0; y < box.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shading.scanLine(y));
        const double py = box.top() + y + 0.5;
        for (int x = 0; x < box.width(); ++x) {
            const double px = box.left() + x + 0.5;
            // Barycentric weights, held to the triangle so that pixels on
            // its edges take its edge colours.
            double wb = ((px - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (py - a.y())) / area;
            double wc = ((b.x() - a.x()) * (py - a.y()) - (px - a.x()) * (b.y() - a.y())) / area;
            // Clamping wb first and then wc to 1 - wb keeps wa from going negative: a pixel on
            // vertex b gives wb 1, wc 0, wa 0, that is b's colour.
            wb = std::clamp(wb, 0.0, 1.0);
            wc = std::clamp(wc, 0.0, 1.0 - wb);
            const double wa = 1 - wb - wc;
            const auto mix
                = [&](int pa, int pb, int pc) { return int(std::lround(wa * pa + wb * pb + wc * pc)); };
            // qRgb gives opaque pixels.
            line[x] = qRgb(mix(colours[0].red(), colours[1].red(), colours[2].red()),
                mix(colours[0].green(), colours[1].green(), colours[2].green()),
                mix(colours[0].blue(), colours[1].blue(), colours[2].blue()));
        }
    }
    // Under the inverse of m_base the painter draws in device pixels, where the shading and
    // triangle were computed.
    if (!prepare(m_base.inverted()))
        return;
    QBrush brush(shading);
    // Places shading pixel (0, 0) at the box's top left corner.
    brush.setTransform(QTransform::fromTranslate(box.left(), box.top()));
    QPainterPath path;
    path.addPolygon(triangle);
    path.closeSubpath();
    // Filling the triangle, not the box, cuts the shading to its edges.
    m_painter->fillPath(path, brush);
}

void GdiDevice::fillRegion(const QList<QRectF>& rects, const LogBrush& brush)
{
    QPainterPath path;
    // Winding fill keeps overlapping rectangles from cancelling each other out.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& r : rects)
        path.addRect(r.normalized());
    const QTransform toDevice = logicalToDevice();
    include(toDevice.mapRect(path.boundingRect()));
    // Regions are filled with the given brush and never stroked.
    paint(path, toDevice * m_deviceToTarget, 1, &brush, false);
}

void GdiDevice::drawImage(
    const QImage& image, QRectF destination, QRectF source, std::uint32_t rop, double opacity)
{
    // A negative source width flips both spans: source x 10, width -4 becomes x 6, width 4, and
    // destination x 0, width 8 becomes x 8, width -8, so the image draws mirrored; heights follow
    // the same rule.
    if (source.width() < 0) {
        source = QRectF(source.x() + source.width(), source.y(), -source.width(), source.height());
        destination = QRectF(destination.x() + destination.width(), destination.y(), -destination.width(),
            destination.height());
    }
    if (source.height() < 0) {
        source = QRectF(source.x(), source.y() + source.height(), source.width(), -source.height());
        destination = QRectF(destination.x(), destination.y() + destination.height(), destination.width(),
            -destination.height());
    }
    // Empty source or destination spans draw nothing and widen no bounds.
    if (source.width() == 0 || source.height() == 0 || destination.width() == 0 || destination.height() == 0)
        return;
    const QTransform toDevice = logicalToDevice();
    include(toDevice.mapRect(destination.normalized()));
    noteComposition(imageComposition(rop));
    if (!m_painter || image.isNull())
        return;
    // Only the part of the source inside the image is drawn; imageToLogical still maps the whole
    // source, so that part lands where it would in the full picture.
    const QRectF visible = source.intersected(QRectF(image.rect()));
    if (visible.isEmpty())
        return;
    // Moves the source origin to zero, scales it to the destination's size, then moves it to the
    // destination's corner.
    const QTransform imageToLogical = QTransform::fromTranslate(-source.x(), -source.y())
        * QTransform::fromScale(destination.width() / source.width(), destination.height() / source.height())
        * QTransform::fromTranslate(destination.x(), destination.y());
    const QTransform imageToTarget = imageToLogical * toDevice * m_deviceToTarget;
    if (!m_budget.afford(m_budget.areaCost((imageToTarget * m_base).mapRect(visible)))
        || !prepare(imageToTarget))
        return;
    if (const auto mode = imageComposition(rop);
        mode && m_painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        m_painter->setCompositionMode(*mode);
    // Opacity is set last; the next prepare resets it to 1.
    m_painter->setOpacity(opacity);
    DrawImageUpright(*m_painter, image, visible);
}

void GdiDevice::patBlt(const QRectF& destination, std::uint32_t rop)
{
    LogBrush brush = m_state.brush;
    std::optional<QPainter::CompositionMode> composition;
    switch (rop) {
    case gdi::RopPatCopy:
        break;
    case gdi::RopBlackness:
        // Blackness and whiteness fill with a solid black or white brush, whatever brush is
        // selected.
        brush = LogBrush { gdi::BrushSolid, Qt::black, 0, {} };
        break;
    case gdi::RopWhiteness:
        brush = LogBrush { gdi::BrushSolid, Qt::white, 0, {} };
        break;
    case gdi::RopDstInvert:
        // Inverting the destination ignores the brush colour; NotDestination only reads what is
        // already drawn.
        brush = LogBrush { gdi::BrushSolid, Qt::black, 0, {} };
        composition = QPainter::RasterOp_NotDestination;
        break;
    case gdi::RopPatInvert:
        composition = QPainter::RasterOp_SourceXorDestination;
        break;
    default:
        // Other raster operations draw nothing and widen no bounds.
        return;
    }
    QPainterPath path;
    path.addRect(destination.normalized());
    const QTransform toDevice = logicalToDevice();
    include(toDevice.mapRect(path.boundingRect()));
    // The rectangle is only filled, never stroked.
    paint(path, toDevice * m_deviceToTarget, 1, &brush, false, composition);
}

void GdiDevice::beginPath()
{
    // Any unfinished path is discarded.
    m_path = QPainterPath();
    m_inPath = true;
    m_figureOpen = false;
}

void GdiDevice::closeFigure()
{
    // Outside a path this does nothing.
    if (m_inPath) {
        m_path.closeSubpath();
        m_figureOpen = false;
    }
}

void GdiDevice::abortPath()
{
    m_path = QPainterPath();
    m_inPath = false;
    m_figureOpen = false;
}

void GdiDevice::fillPath()
{
    // The fill rule is taken now, from the mode current at the fill, and the stored path is
    // already in device units, so only m_deviceToTarget maps it.
    m_path.setFillRule(m_state.fillMode == gdi::FillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    // Pen widths stay logical, and areaScale of the current mapping turns them into device units;
    // the path ends whatever is drawn.
    paint(m_path, m_deviceToTarget, areaScale(logicalToDevice()), &m_state.brush, false);
    abortPath();
}

void GdiDevice::strokePath()
{
    paint(m_path, m_deviceToTarget, areaScale(logicalToDevice()), nullptr, true);
    abortPath();
}

void GdiDevice::strokeAndFillPath()
{
    m_path.setFillRule(m_state.fillMode == gdi::FillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    // Filled with the brush and stroked with the pen, then the path ends.
    paint(m_path, m_deviceToTarget, areaScale(logicalToDevice()), &m_state.brush, true);
    abortPath();
}

void GdiDevice::widenPath()
{
    QPainterPathStroker stroker;
    // The pen width is brought to device units, where the path lives, and made at least one pixel
    // wide.
    stroker.setWidth(std::max(m_state.pen.width * areaScale(logicalToDevice()), 1.0));
    // The path becomes the closed outline of its stroke, so a later fill covers the band the pen
    // would draw.
    m_path = stroker.createStroke(m_path);
    m_figureOpen = false;
}

void GdiDevice::selectClipPath(int mode)
{
    m_path.setFillRule(m_state.fillMode == gdi::FillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    // The path is in device units and clips are held in target units.
    combineClip(m_deviceToTarget.map(m_path), mode);
    abortPath();
}

void GdiDevice::combineClip(const QPainterPath& path, int mode)
{
    // Without a painter the clip is not tracked at all.
    if (!m_painter)
        return;
    // With no clip set, combining starts from the frame clip.
    const QPainterPath current = m_state.clip ? *m_state.clip : m_frameClip;
    switch (mode) {
    case gdi::RegionAnd:
        m_state.clip = current.intersected(path);
        break;
    case gdi::RegionOr:
        m_state.clip = current.united(path);
        break;
    case gdi::RegionXor:
        // Xor is the union minus the intersection.
        m_state.clip = current.united(path).subtracted(current.intersected(path));
        break;
    case gdi::RegionDiff:
        m_state.clip = current.subtracted(path);
        break;
    case gdi::RegionCopy:
        // A copied clip is not cut to the frame here; prepare intersects every clip with the frame
        // when it applies it.
        m_state.clip = path;
        break;
    default:
        // Unknown modes leave the clip and its dirty flag alone.
        return;
    }
    m_clipDirty = true;
}

void GdiDevice::intersectClipRect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    // The rectangle is in logical units, mapped to the target before combining.
    combineClip((logicalToDevice() * m_deviceToTarget).map(path), gdi::RegionAnd);
}

void GdiDevice::excludeClipRect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    combineClip((logicalToDevice() * m_deviceToTarget).map(path), gdi::RegionDiff);
}

void GdiDevice::offsetClip(QPointF offset)
{
    if (!m_state.clip)
        return;
    const QTransform toTarget = logicalToDevice() * m_deviceToTarget;
    // Mapping the origin too cancels the translation, leaving only the offset's vector: under a
    // scale of 2, an offset of (3, 0) moves the clip by (6, 0).
    const QPointF shift = toTarget.map(offset) - toTarget.map(QPointF(0, 0));
    m_state.clip->translate(shift);
    m_clipDirty = true;
}

void GdiDevice::selectClipRegion(const QList<QRectF>& deviceRects, int mode)
{
    // An empty region copied in removes the clip, leaving only the frame clip.
    if (deviceRects.isEmpty() && mode == gdi::RegionCopy) {
        m_state.clip.reset();
        m_clipDirty = true;
        return;
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& r : deviceRects)
        path.addRect(r.normalized());
    // The rectangles are in device units, so only m_deviceToTarget maps them.
    combineClip(m_deviceToTarget.map(path), mode);
}
