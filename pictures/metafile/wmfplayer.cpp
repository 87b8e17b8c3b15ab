/*
 * Reads Windows metafiles, standard or behind a placeable header, and plays their records onto a
 * GdiDevice. The constructor checks the headers and walks every record once, requiring each to fit
 * and META_EOF to come before the stream's end. On the way it takes the window from the placeable
 * header, or else from the first non-zero window extent with the first origin and map mode seen
 * before it. play walks the records again and hands each to a WmfPlayback, which decodes it, keeps
 * the table of created objects and calls the device. check plays without a painter to measure;
 * render first maps the window onto the target.
 */
#include "pictures/metafile/wmfplayer.h"

#include <QPolygonF>
#include <cmath>

#include "pictures/metafile/ansitext.h"
#include "pictures/metafile/bytereader.h"
#include "pictures/metafile/gdidevice.h"
#include "pictures/metafile/pixelsize.h"

namespace {

// Function numbers of the records played; records with any other number reach the default case and
// are passed over.
enum WmfRecord : std::uint16_t {
    MetaEof = 0x0000,
    MetaSaveDC = 0x001E,
    MetaCreatePalette = 0x00F7,
    MetaSetBkMode = 0x0102,
    MetaSetMapMode = 0x0103,
    MetaSetRop2 = 0x0104,
    MetaSetPolyFillMode = 0x0106,
    MetaSetStretchBltMode = 0x0107,
    MetaRestoreDC = 0x0127,
    MetaSelectObject = 0x012D,
    MetaSetTextAlign = 0x012E,
    MetaDibCreatePatternBrush = 0x0142,
    MetaDeleteObject = 0x01F0,
    MetaCreatePatternBrush = 0x01F9,
    MetaSetBkColor = 0x0201,
    MetaSetTextColor = 0x0209,
    MetaSetWindowOrg = 0x020B,
    MetaSetWindowExt = 0x020C,
    MetaOffsetWindowOrg = 0x020F,
    MetaLineTo = 0x0213,
    MetaMoveTo = 0x0214,
    MetaOffsetClipRgn = 0x0220,
    MetaCreatePenIndirect = 0x02FA,
    MetaCreateFontIndirect = 0x02FB,
    MetaCreateBrushIndirect = 0x02FC,
    MetaPolygon = 0x0324,
    MetaPolyline = 0x0325,
    MetaScaleWindowExt = 0x0410,
    MetaExcludeClipRect = 0x0415,
    MetaIntersectClipRect = 0x0416,
    MetaEllipse = 0x0418,
    MetaRectangle = 0x041B,
    MetaSetPixel = 0x041F,
    MetaTextOut = 0x0521,
    MetaPolyPolygon = 0x0538,
    MetaRoundRect = 0x061C,
    MetaPatBlt = 0x061D,
    MetaCreateRegion = 0x06FF,
    MetaArc = 0x0817,
    MetaPie = 0x081A,
    MetaChord = 0x0830,
    MetaDibBitBlt = 0x0940,
    MetaExtTextOut = 0x0A32,
    MetaDibStretchBlt = 0x0B41,
    MetaSetDibToDev = 0x0D33,
    MetaStretchDib = 0x0F43,
};

// A placeable header starts with this key and is PlaceableSize bytes long; the standard header of
// MetaHeaderSize bytes follows it.
constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::uint64_t PlaceableSize = 22;
constexpr std::uint64_t MetaHeaderSize = 18;

// WMF coordinates come y before x, and rectangles bottom-right first.
QPointF pointYX(ByteReader& r)
{
    // y is read into a variable first because the order in which a call's arguments are evaluated
    // is unspecified, and y is the first word.
    const double y = r.i16();
    return QPointF(r.i16(), y);
}

QRectF rectBRTL(ByteReader& r)
{
    const QPointF bottomRight = pointYX(r);
    return QRectF(pointYX(r), bottomRight);
}

QPolygonF points(ByteReader& r, std::uint64_t count)
{
    ByteReader data = r.takeArray(count, 4);
    QPolygonF result;
    result.reserve(static_cast<qsizetype>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const double x = data.i16();
        result.append(QPointF(x, data.i16()));
    }
    return result;
}

bool standardHeader(ByteReader r)
{
    // The reader is a copy, so the caller's position is unchanged. Type 1 or 2, a 9-word header
    // and version 0x0100 or 0x0300 are accepted.
    const std::uint16_t type = r.u16();
    const std::uint16_t headerWords = r.u16();
    const std::uint16_t version = r.u16();
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// The state of one play: the device drawn on, the bitmap cache kept across plays (null to decode
// afresh), whether window records are applied, and the table of created objects that select and
// delete records index.
class WmfPlayback {
public:
    WmfPlayback(GdiDevice& device, DibCache* cache, bool followWindow)
        : m_device(device)
        , m_cache(cache)
        , m_followWindow(followWindow)
    {
    }
    void record(std::uint16_t function, ByteReader record, std::uint64_t offset);

private:
    GdiState& state() { return m_device.state(); }
    void create(GdiObject object);
    void textOut(ByteReader& r);
    void extTextOut(ByteReader& r);
    void createFont(ByteReader& r);
    void bitmapRecord(std::uint16_t function, ByteReader& r, std::uint64_t paramWords, std::uint64_t offset);
    QImage image(const DibLayout& layout, std::uint64_t key);

    GdiDevice& m_device;
    DibCache* m_cache;
    // When false, window origin and extent records are still read but leave the page mapping as
    // the caller set it.
    bool m_followWindow;
    std::vector<GdiObject> m_objects;
};

void WmfPlayback::create(GdiObject object)
{
    // A new object takes the lowest free slot of the table.
    for (GdiObject& slot : m_objects) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
    m_objects.push_back(std::move(object));
}

QImage WmfPlayback::image(const DibLayout& layout, std::uint64_t key)
{
    // No bitmap is decoded without a painter, and one past the play's pixel allowance gives a null
    // image. The allowance is charged on every call, cached or not, so every play of a file is
    // limited the same way.
    if (!m_device.painting()
        || !m_device.budget().takeBitmapPixels(std::uint64_t(layout.width) * layout.height))
        return {};
    if (!m_cache)
        return decodeDib(layout);
    // Keyed by the record's file offset, so a later play of the same file reuses the bitmap
    // decoded before.
    auto found = m_cache->find(key);
    if (found == m_cache->end())
        found = m_cache->emplace(key, decodeDib(layout)).first;
    return found->second;
}

void WmfPlayback::textOut(ByteReader& r)
{
    const std::int16_t length = r.i16();
    // A negative count aborts loading. The string is padded to an even byte count, hence the skip
    // of length % 2.
    if (length < 0)
        throwBadMetafile();
    const ByteReader string = r.take(std::uint64_t(length));
    r.skip(length % 2);
    const QPointF reference = pointYX(r);
    if (m_device.budget().takeCharacters(std::uint64_t(length)))
        m_device.textOut(reference, decodeAnsi(string), {}, 0, QRectF());
}

void WmfPlayback::extTextOut(ByteReader& r)
{
    const QPointF reference = pointYX(r);
    const std::int16_t length = r.i16();
    const std::uint16_t options = r.u16();
    if (length < 0)
        throwBadMetafile();
    QRectF rect;
    // The rectangle is only present with one of these options, and it comes left, top, right,
    // bottom.
    if (options & (gdi::TextOpaque | gdi::TextClipped)) {
        const double left = r.i16();
        const double top = r.i16();
        const double right = r.i16();
        rect = QRectF(QPointF(left, top), QPointF(right, r.i16()));
    }
    const ByteReader string = r.take(std::uint64_t(length));
    // The pad byte is skipped only if the record still holds it.
    r.skip(std::min<std::uint64_t>(length % 2, r.remaining()));
    if (!m_device.budget().takeCharacters(std::uint64_t(length)))
        return;
    QList<double> dx;
    // Advances are taken only when a 16-bit word remains for each byte of the string: 5 bytes need
    // 10 more bytes. Otherwise the font lays the text out.
    if (r.remaining() >= std::uint64_t(length) * 2) {
        dx.reserve(length);
        for (int i = 0; i < length; ++i)
            dx.append(r.i16());
    }
    m_device.textOut(reference, decodeAnsi(string), dx, options, rect);
}

void WmfPlayback::createFont(ByteReader& r)
{
    LogFont font;
    font.height = r.i16();
    // A negative width counts as its magnitude. A width of 0 leaves the mean width to the font,
    // because GdiDevice::textOut only stretches for a positive width.
    font.width = std::abs(r.i16());
    font.escapement = r.i16();
    r.i16(); // orientation
    font.weight = r.i16();
    font.italic = r.u8() != 0;
    font.underline = r.u8() != 0;
    font.strikeOut = r.u8() != 0;
    font.charSet = r.u8();
    r.skip(4); // precision, quality, pitch and family
    font.faceName = decodeAnsiName(r.take(std::min<std::uint64_t>(r.remaining(), 32)));
    create(font);
}

void WmfPlayback::bitmapRecord(
    std::uint16_t function, ByteReader& r, std::uint64_t paramWords, std::uint64_t offset)
{
    // DIBBITBLT and DIBSTRETCHBLT without a bitmap are pattern fills, with
    // one reserved word; their size then gives the parameter count.
    const bool withoutBitmap = (function == MetaDibBitBlt || function == MetaDibStretchBlt)
        && paramWords == std::uint64_t(function >> 8);
    // Without a bitmap, the high byte of each of the two functions is its parameter count: 0x0940
    // >> 8 is 9 words and 0x0B41 >> 8 is 11. The defaults below serve records that lack a field;
    // SetDIBitsToDevice has no raster operation, so it copies.
    std::uint32_t rop = gdi::RopSrcCopy;
    std::uint32_t usage = DibRgbColours;
    std::uint16_t startScan = 0;
    std::uint16_t scans = 0;
    QSizeF srcSize;
    // SetDIBitsToDevice carries colour usage, scan count and first scan. The others carry a 32-bit
    // raster operation, which StretchDIB follows with colour usage.
    if (function == MetaSetDibToDev) {
        usage = r.u16();
        scans = r.u16();
        startScan = r.u16();
    } else {
        rop = r.u32();
        if (function == MetaStretchDib)
            usage = r.u16();
    }
    // Only the stretching records carry a source size; the others copy at the destination size.
    if (function == MetaStretchDib || function == MetaDibStretchBlt) {
        const double height = r.i16();
        srcSize = QSizeF(r.i16(), height);
    }
    const QPointF src = pointYX(r);
    if (withoutBitmap)
        r.u16();
    const double height = r.i16();
    const QSizeF destSize(r.i16(), height);
    if (function == MetaDibBitBlt || function == MetaSetDibToDev)
        srcSize = destSize;
    const QRectF destination(pointYX(r), destSize);
    if (withoutBitmap) {
        m_device.patBlt(destination, rop);
        return;
    }
    // All that is left of the record is the packed bitmap; scans is 0 except for
    // SetDIBitsToDevice.
    const DibLayout layout = parsePackedDib(r.take(r.remaining()), usage, scans);
    QRectF source(src, srcSize);
    // StretchDIBits and SetDIBitsToDevice count source rows from the bottom
    // of a bottom-up bitmap; the blits take them from the top.
    if ((function == MetaStretchDib || function == MetaSetDibToDev) && !layout.topDown) {
        // A band holding fewer rows than its header declares starts at startScan. Example: a whole
        // bottom-up bitmap of 100 rows, with source y 10 and height 20, gives a top of 100 - 10 -
        // 20 = 70.
        const double bandStart = layout.height < layout.headerHeight ? startScan : 0;
        source.moveTop(bandStart + layout.height - src.y() - srcSize.height());
    }
    m_device.drawImage(image(layout, offset), destination, source, rop);
}

void WmfPlayback::record(std::uint16_t function, ByteReader record, std::uint64_t offset)
{
    ByteReader r = record;
    // Past the six-byte head of size in words and function, everything left is parameters.
    r.seek(6);
    const std::uint64_t paramWords = r.remaining() / 2;
    switch (function) {
    case MetaSaveDC:
        m_device.saveDC();
        break;
    case MetaRestoreDC:
        m_device.restoreDC(r.i16());
        break;
    case MetaSetBkMode:
        state().backgroundMode = r.u16();
        break;
    case MetaSetPolyFillMode:
        state().fillMode = r.u16();
        break;
    case MetaSetRop2:
        state().rop2 = r.u16();
        break;
    case MetaSetStretchBltMode:
        state().stretchMode = r.u16();
        break;
    case MetaSetTextAlign:
        state().textAlign = r.u16();
        break;
    case MetaSetBkColor:
        state().backgroundColour = colourRef(r.u32());
        break;
    case MetaSetTextColor:
        state().textColour = colourRef(r.u32());
        break;
    case MetaSetWindowOrg: {
        const QPointF origin = pointYX(r);
        if (m_followWindow)
            state().page.setWindowOrg(origin);
        break;
    }
    case MetaSetWindowExt: {
        const QPointF extent = pointYX(r);
        if (m_followWindow)
            state().page.setWindowExt(QSizeF(extent.x(), extent.y()));
        break;
    }
    case MetaOffsetWindowOrg: {
        const QPointF shift = pointYX(r);
        if (m_followWindow)
            state().page.setWindowOrg(state().page.windowOrg() + shift);
        break;
    }
    case MetaScaleWindowExt: {
        const double yDenom = r.i16();
        const double yNum = r.i16();
        const double xDenom = r.i16();
        const double xNum = r.i16();
        if (m_followWindow)
            state().page.scaleWindowExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case MetaMoveTo:
        m_device.moveTo(pointYX(r));
        break;
    case MetaLineTo:
        m_device.lineTo(pointYX(r));
        break;
    case MetaExcludeClipRect:
        m_device.excludeClipRect(rectBRTL(r));
        break;
    case MetaIntersectClipRect:
        m_device.intersectClipRect(rectBRTL(r));
        break;
    case MetaOffsetClipRgn:
        m_device.offsetClip(pointYX(r));
        break;
    case MetaArc:
    case MetaPie:
    case MetaChord: {
        // Arc, pie and chord store the end point, then the start point, then the bounding box.
        const QPointF end = pointYX(r);
        const QPointF start = pointYX(r);
        const QRectF box = rectBRTL(r);
        const auto kind = function == MetaArc ? GdiDevice::ArcKind::Arc
            : function == MetaPie             ? GdiDevice::ArcKind::Pie
                                              : GdiDevice::ArcKind::Chord;
        m_device.arc(box, start, end, kind);
        break;
    }
    case MetaEllipse:
        m_device.ellipse(rectBRTL(r));
        break;
    case MetaRectangle:
        m_device.rectangle(rectBRTL(r));
        break;
    case MetaRoundRect: {
        const double height = r.i16();
        const QSizeF corner(r.i16(), height);
        m_device.roundRect(rectBRTL(r), corner);
        break;
    }
    case MetaPatBlt: {
        const std::uint32_t rop = r.u32();
        const double height = r.i16();
        const QSizeF size(r.i16(), height);
        m_device.patBlt(QRectF(pointYX(r), size), rop);
        break;
    }
    case MetaSetPixel: {
        const QColor colour = colourRef(r.u32());
        m_device.setPixel(pointYX(r), colour);
        break;
    }
    case MetaTextOut:
        textOut(r);
        break;
    case MetaExtTextOut:
        extTextOut(r);
        break;
    case MetaPolygon:
    case MetaPolyline: {
        const std::int16_t count = r.i16();
        // A negative count aborts loading, while a count over the point allowance only skips the
        // record.
        if (count < 0)
            throwBadMetafile();
        if (!m_device.budget().takePoints(std::uint64_t(count)))
            break;
        const QPolygonF pts = points(r, std::uint64_t(count));
        if (function == MetaPolygon)
            m_device.polygon(pts);
        else
            m_device.polyline(pts);
        break;
    }
    case MetaPolyPolygon: {
        const std::uint16_t polygons = r.u16();
        // The counts form an array ahead of the points. Their sum is charged before any polygon is
        // read, so a record that is too large is skipped whole.
        ByteReader counts = r.takeArray(polygons, 2);
        std::uint64_t total = 0;
        for (ByteReader each = counts; each.remaining() > 0;)
            total += each.u16();
        if (!m_device.budget().takePoints(total))
            break;
        QList<QPolygonF> parts;
        parts.reserve(polygons);
        // counts advances as each one is read, pairing each polygon with its count in order.
        for (std::uint16_t i = 0; i < polygons; ++i)
            parts.append(points(r, counts.u16()));
        m_device.polyPolygon(parts);
        break;
    }
    case MetaSelectObject: {
        const std::uint16_t index = r.u16();
        // An index past the table is ignored, and a deleted, palette or region entry leaves the
        // state as it was.
        if (index >= m_objects.size())
            break;
        const GdiObject& object = m_objects[index];
        if (const auto* pen = std::get_if<LogPen>(&object))
            state().pen = *pen;
        else if (const auto* brush = std::get_if<LogBrush>(&object))
            state().brush = *brush;
        else if (const auto* font = std::get_if<LogFont>(&object))
            state().font = *font;
        break;
    }
    case MetaDeleteObject: {
        const std::uint16_t index = r.u16();
        if (index < m_objects.size())
            m_objects[index] = std::monostate {};
        break;
    }
    case MetaCreatePenIndirect: {
        LogPen pen;
        pen.style = r.u16();
        // A negative width counts as its magnitude, and width 0 marks the pen cosmetic. The next
        // word, the second half of the width point, is not used.
        pen.width = std::abs(r.i16());
        r.i16();
        pen.colour = colourRef(r.u32());
        pen.cosmetic = pen.width == 0;
        create(pen);
        break;
    }
    case MetaCreateBrushIndirect: {
        LogBrush brush;
        brush.style = r.u16();
        brush.colour = colourRef(r.u32());
        brush.hatch = r.u16();
        create(brush);
        break;
    }
    case MetaCreateFontIndirect:
        createFont(r);
        break;
    case MetaDibCreatePatternBrush: {
        const std::uint16_t style = r.u16();
        const std::uint16_t usage = r.u16();
        LogBrush brush;
        brush.style = gdi::BrushDibPatternPt;
        brush.colour = QColor(128, 128, 128);
        // BS_PATTERN carries an old device-dependent bitmap, not drawn.
        if (style != gdi::BrushPattern)
            brush.pattern = image(parsePackedDib(r.take(r.remaining()), usage), offset);
        create(brush);
        break;
    }
    case MetaCreatePatternBrush: {
        LogBrush brush;
        brush.style = gdi::BrushPattern;
        brush.colour = QColor(128, 128, 128);
        create(brush);
        break;
    }
    case MetaCreatePalette:
    case MetaCreateRegion:
        // Palettes and regions are not used, but each takes a slot so that later objects keep the
        // indices the records use.
        create(OtherObject {});
        break;
    case MetaDibBitBlt:
    case MetaDibStretchBlt:
    case MetaStretchDib:
    case MetaSetDibToDev:
        bitmapRecord(function, r, paramWords, offset);
        break;
    default:
        break; // not drawn
    }
}

} // namespace

bool WmfPlayer::recognises(const QByteArray& bytes)
{
    ByteReader r(bytes);
    // The placeable key alone is enough here; the constructor then requires a standard header
    // after it.
    if (r.remaining() >= 4 && r.u32() == PlaceableKey)
        return true;
    return bytes.size() >= qsizetype(MetaHeaderSize) && standardHeader(ByteReader(bytes));
}

WmfPlayer::WmfPlayer(const QByteArray& bytes)
    : m_bytes(bytes)
{
    if (!recognises(bytes))
        throwBadMetafile();
    ByteReader file(m_bytes);
    if (file.u32() == PlaceableKey) {
        file.u16(); // handle
        const double left = file.i16();
        const double top = file.i16();
        const double right = file.i16();
        const double bottom = file.i16();
        const std::uint16_t inch = file.u16();
        // naturalSize divides by the units per inch, so 0 is refused.
        if (inch == 0)
            throwBadMetafile();
        m_unitsPerInch = inch;
        m_window = QRectF(QPointF(left, top), QPointF(right, bottom));
        m_windowFromHeader = true;
        m_start = PlaceableSize;
        if (!standardHeader(file.window(m_start, MetaHeaderSize)))
            throwBadMetafile();
    }

    // The header's sizes, in words, must hold in the file. Some writers
    // count the placeable header in the total size, so the stream ends at
    // the end of the file when the total reaches past it.
    ByteReader header = file.window(m_start, MetaHeaderSize);
    header.skip(6);
    const std::uint64_t totalWords = header.u32();
    header.u16(); // objects
    const std::uint64_t largestWords = header.u32();
    if (totalWords * 2 > file.size() || totalWords * 2 < MetaHeaderSize || largestWords * 2 > file.size())
        throwBadMetafile();
    // Example: a 1000-byte file with a placeable header and a total of 500 words, counted from the
    // standard header, would end at byte 1022, so the stream ends at 1000.
    m_end = std::min(m_start + totalWords * 2, file.size());

    // Every record inside the stream, META_EOF last. The first window
    // extent of a standard metafile gives its size.
    const ByteReader stream = file.window(0, m_end);
    std::uint64_t offset = m_start + MetaHeaderSize;
    int mapMode = gdi::MapText;
    QPointF origin;
    bool originSeen = false;
    for (;;) {
        // Reaching the end without META_EOF makes the file corrupt.
        if (offset >= m_end)
            throwBadMetafile();
        ByteReader record = stream.window(offset, 6);
        const std::uint64_t words = record.u32();
        const std::uint16_t function = record.u16();
        // A record shorter than its own head, or one reaching past the stream's end, is corrupt.
        // Dividing the room left, rather than doubling words, keeps a huge count from overflowing.
        if (words < 3 || words > (m_end - offset) / 2)
            throwBadMetafile();
        if (function == MetaEof)
            break;
        ByteReader params = stream.window(offset + 6, words * 2 - 6);
        // The map mode in force when the window extent comes decides the size of a unit.
        if (function == MetaSetMapMode && params.remaining() >= 2) {
            mapMode = params.u16();
        } else if (function == MetaSetWindowOrg && params.remaining() >= 4 && !originSeen) {
            origin = pointYX(params);
            originSeen = true;
        } else if (function == MetaSetWindowExt && params.remaining() >= 4 && !m_windowFromHeader
            && !m_windowFromRecords) {
            const QPointF extent = pointYX(params);
            // A zero extent is passed over, leaving the next window extent record to set the
            // window.
            if (extent.x() != 0 && extent.y() != 0) {
                m_window = QRectF(origin, QSizeF(extent.x(), extent.y()));
                m_windowFromRecords = true;
                // The metric and English modes give the units a size.
                static constexpr double mmPerUnit[] = { 0, 25.4 / 96, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440 };
                // Modes past MapTwips, the isotropic and anisotropic ones among them, take
                // MapText's 96 units per inch. Example: LoMetric units of 0.1 mm give 254 units
                // per inch.
                const double mm
                    = mapMode >= gdi::MapText && mapMode <= gdi::MapTwips ? mmPerUnit[mapMode] : 25.4 / 96;
                m_unitsPerInch = 25.4 / mm;
            }
        }
        offset += words * 2;
    }
}

void WmfPlayer::setMeasuredWindow(const QRectF& bounds)
{
    // The bounds come from check's play at 96 pixels per inch with no mapping, hence 96 units per
    // inch.
    m_window = bounds;
    m_unitsPerInch = 96;
}

QSize WmfPlayer::naturalSize() const
{
    // Example: a window 1440 units wide at 1440 units per inch is 96 pixels wide.
    const double scale = 96 / m_unitsPerInch;
    return QSize(clampedPixels(std::abs(m_window.width()) * scale),
        clampedPixels(std::abs(m_window.height()) * scale));
}

MetafileCheck WmfPlayer::check() const
{
    // No painter, no transform and an empty view: the play only decodes and measures, at 96 dpi.
    GdiDevice device(nullptr, QTransform(), QRectF(), QSizeF(96 / 25.4, 96 / 25.4));
    // Window records are not followed, so the bounds are in the records' own coordinates.
    play(device, nullptr, false);
    return { device.drawnBounds(), device.readsDestination() };
}

QRectF WmfPlayer::render(QPainter* painter, const QRectF& target, DibCache* cache) const
{
    const QSizeF pixelsPerMm(96 / 25.4, 96 / 25.4);
    if (!painter)
        return check().bounds;
    // A zero-width or zero-height window, or an empty target, draws nothing.
    if (m_window.width() == 0 || m_window.height() == 0 || target.isEmpty())
        return {};
    GdiDevice device(painter, QTransform(), target, pixelsPerMm);
    PageMapping& page = device.state().page;
    // Anisotropic mapping stretches each axis on its own: a window at 0,0 of 1000×500 onto a
    // 200×100 target scales both axes by 0.2.
    page.setMapMode(gdi::MapAnisotropic, pixelsPerMm);
    page.setWindowOrg(m_window.topLeft());
    page.setWindowExt(m_window.size());
    page.setViewportOrg(target.topLeft());
    page.setViewportExt(target.size());
    // Window records apply only when the window came from the file; a measured window keeps the
    // mapping set here.
    play(device, cache, m_windowFromHeader || m_windowFromRecords);
    return device.drawnBounds();
}

void WmfPlayer::play(GdiDevice& device, DibCache* cache, bool followWindow) const
{
    WmfPlayback playback(device, cache, followWindow);
    const ByteReader stream = ByteReader(m_bytes).window(0, m_end);
    std::uint64_t offset = m_start + MetaHeaderSize;
    for (std::uint64_t played = 0;
         offset < m_end && played < gdi::MaxRecordsPerPlay && !device.budget().spent(); ++played) {
        ByteReader head = stream.window(offset, 6);
        const std::uint64_t words = head.u32();
        const std::uint16_t function = head.u16();
        if (function == MetaEof)
            break;
        // The constructor checked every record up to META_EOF, so this window lies within the
        // stream.
        playback.record(function, stream.window(offset, words * 2), offset);
        offset += words * 2;
    }
}
