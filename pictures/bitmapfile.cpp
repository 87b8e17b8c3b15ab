#include "pictures/bitmapfile.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "pictures/picture.h"

namespace {

constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kOs2Rle24 = 4, kAlphaBitfields = 6;

// Below this many pixels a run-length bitmap may skip as much as it likes;
// above, it must hold a byte for every 256 pixels (as Qt's path demands).
constexpr qint64 kSmallPicturePixels = qint64(1) << 20;

quint32 le(const QByteArray& bytes, qint64 at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

struct Header {
    quint32 size = 0; // of the information header
    bool os2 = false; // an OS/2 2.x header: compressions 3 and 4 differ
    qint64 width = 0, height = 0; // height negative: rows top down
    int bits = 0;
    quint32 compression = kRgb;
    quint32 coloursUsed = 0;
    quint32 masks[4] = {}; // red, green, blue, alpha
    qint64 paletteStart = 0;
    int paletteEntry = 4; // bytes
    qint64 dataOffset = 0;
};

// The file and information headers, as far as the file holds them; none
// when they cannot be a bitmap's.
std::optional<Header> readHeader(const QByteArray& file)
{
    if (file.size() < 26 || !file.startsWith("BM"))
        return std::nullopt;
    Header h;
    h.dataOffset = le(file, 10, 4);
    h.size = le(file, 14, 4);
    if (h.size < 12 || (h.size > 12 && h.size < 16) || 14 + qint64(h.size) > file.size())
        return std::nullopt;
    if (h.size == 12) {
        h.width = le(file, 18, 2);
        h.height = le(file, 20, 2);
        h.bits = int(le(file, 24, 2));
        h.paletteEntry = 3;
        h.paletteStart = 26;
        return h;
    }
    h.width = qint32(le(file, 18, 4));
    h.height = qint32(le(file, 22, 4));
    h.bits = int(le(file, 28, 2));
    if (h.size >= 20)
        h.compression = le(file, 30, 4);
    if (h.size >= 36)
        h.coloursUsed = le(file, 46, 4);
    h.os2 = h.size != 40 && h.size != 52 && h.size != 56 && h.size < 108;
    h.paletteStart = 14 + qint64(h.size);
    const bool fields = !h.os2 && (h.compression == kBitfields || h.compression == kAlphaBitfields);
    if (h.size == 40 && fields) {
        // The masks follow the header, before the colour table.
        const int count = h.compression == kAlphaBitfields ? 4 : 3;
        if (54 + 4 * count > file.size())
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            h.masks[i] = le(file, 54 + 4 * i, 4);
        h.paletteStart += 4 * count;
    } else if (!h.os2 && h.size >= 52) {
        for (int i = 0; i < (h.size >= 56 ? 4 : 3); ++i)
            h.masks[i] = le(file, 54 + 4 * i, 4);
        if (!fields) // the masks of an uncompressed bitmap are its default ones
            std::fill(std::begin(h.masks), std::end(h.masks), 0);
    }
    if (h.compression == kRgb && h.bits == 16) {
        h.masks[0] = 0x7c00;
        h.masks[1] = 0x03e0;
        h.masks[2] = 0x001f;
    } else if (h.compression == kRgb && (h.bits == 24 || h.bits == 32)) {
        h.masks[0] = 0xff0000;
        h.masks[1] = 0x00ff00;
        h.masks[2] = 0x0000ff;
    }
    return h;
}

bool runLength(const Header& h)
{
    return h.compression == kRle8 || h.compression == kRle4 || (h.os2 && h.compression == kOs2Rle24);
}

// Whether the compression and depth go together, in a form read here.
bool readable(const Header& h)
{
    switch (h.compression) {
    case kRgb:
        return h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24
            || h.bits == 32;
    case kRle8:
        return h.bits == 8;
    case kRle4:
        return h.bits == 4;
    case kBitfields: // Huffman in OS/2's headers
        return !h.os2 && (h.bits == 16 || h.bits == 32);
    case kOs2Rle24: // JPEG in Windows' headers
        return h.os2 && h.bits == 24;
    case kAlphaBitfields:
        return !h.os2 && (h.bits == 16 || h.bits == 32);
    default:
        return false;
    }
}

// A channel of a pixel given by a mask of contiguous bits, scaled to 0-255.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;

    explicit Channel(quint32 m)
        : mask(m)
        , shift(m ? std::countr_zero(m) : 0)
        , max(m >> shift)
    {
    }
    int width() const { return std::popcount(max); }
    int operator()(quint32 pixel) const
    {
        return max == 0 ? 0 : int((quint64((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

std::vector<QRgb> palette(const QByteArray& file, const Header& h)
{
    std::vector<QRgb> colours(size_t(1) << std::min(h.bits, 8), qRgb(0, 0, 0));
    quint64 entries = h.coloursUsed == 0 ? colours.size() : std::min<quint64>(h.coloursUsed, colours.size());
    // What the file holds before the pixels (or its end); missing colours
    // stay black.
    const qint64 end = std::min<qint64>(file.size(), std::max(h.dataOffset, h.paletteStart));
    entries = std::min<quint64>(entries, quint64(std::max<qint64>(end - h.paletteStart, 0)) / h.paletteEntry);
    for (quint64 i = 0; i < entries; ++i) {
        const qint64 at = h.paletteStart + qint64(i) * h.paletteEntry;
        colours[i] = qRgb(quint8(file[at + 2]), quint8(file[at + 1]), quint8(file[at]));
    }
    return colours;
}

// Uncompressed and bit-field rows: every row the header declares must be
// there (the last one may lack its padding).
bool decodeRows(
    const QByteArray& file, const Header& h, const std::vector<QRgb>& colours, QImage& image, bool& anyAlpha)
{
    const qint64 width = h.width, rows = qAbs(h.height);
    const qint64 rowBits = width * h.bits;
    const qint64 stride = (rowBits + 31) / 32 * 4;
    if (h.dataOffset > file.size() || rows - 1 > (file.size() - h.dataOffset) / stride
        || file.size() - h.dataOffset < stride * (rows - 1) + (rowBits + 7) / 8)
        return false;
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const auto* data = reinterpret_cast<const uchar*>(file.constData()) + h.dataOffset;
    for (qint64 r = 0; r < rows; ++r) {
        const uchar* in = data + r * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(h.height < 0 ? r : rows - 1 - r)));
        for (qint64 x = 0; x < width; ++x) {
            if (h.bits <= 8) {
                const qint64 bit = x * h.bits;
                const int shift = 8 - h.bits - int(bit % 8);
                out[x] = colours[(in[bit / 8] >> shift) & ((1 << h.bits) - 1)];
                continue;
            }
            const uchar* p = in + x * (h.bits / 8);
            quint32 pixel = p[0] | (quint32(p[1]) << 8);
            if (h.bits >= 24)
                pixel |= quint32(p[2]) << 16;
            if (h.bits == 32)
                pixel |= quint32(p[3]) << 24;
            const int a = alpha.max ? alpha(pixel) : 255;
            anyAlpha = anyAlpha || a != 0;
            out[x] = qRgba(red(pixel), green(pixel), blue(pixel), a);
        }
    }
    return true;
}

// Run-length codes: a count and a colour (or pixel), or an escape: end of
// row, end of picture, a skip, or a run of literal pixels. Skipped pixels
// stay transparent.
bool decodeRuns(const QByteArray& file, const Header& h, const std::vector<QRgb>& colours, QImage& image)
{
    const qint64 width = h.width, rows = h.height;
    const qint64 dataBytes = std::max<qint64>(file.size() - h.dataOffset, 0);
    if (h.height <= 0 || h.dataOffset > file.size()
        || width * rows > std::max<qint64>(kSmallPicturePixels, 256 * dataBytes))
        return false;
    image.fill(Qt::transparent);
    const auto* data = reinterpret_cast<const uchar*>(file.constData()) + h.dataOffset;
    qint64 at = 0, x = 0, y = 0; // y counts from the bottom row
    const auto byte = [&]() -> int { return at < dataBytes ? data[at++] : -1; };
    const auto put = [&](QRgb colour) {
        if (x < width && y < rows)
            reinterpret_cast<QRgb*>(image.scanLine(int(rows - 1 - y)))[x] = colour;
        ++x;
    };
    const auto pixel = [&](int count, const auto& next) {
        for (int i = 0; i < count; ++i)
            put(next(i));
    };
    while (y < rows) {
        const int count = byte();
        const int value = byte();
        if (count < 0 || value < 0)
            break; // the data ends: the rest stays unset
        if (count > 0) {
            if (h.compression == kRle8) {
                pixel(count, [&](int) { return colours[size_t(value)]; });
            } else if (h.compression == kRle4) {
                pixel(count, [&](int i) { return colours[size_t(i % 2 ? value & 0x0f : value >> 4)]; });
            } else {
                const int green = byte(), red = byte();
                if (green < 0 || red < 0)
                    break;
                pixel(count, [&](int) { return qRgb(red, green, value); });
            }
            continue;
        }
        if (value == 0) { // end of row
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) { // a skip right and up
            const int right = byte(), up = byte();
            if (right < 0 || up < 0)
                break;
            x += right;
            y += up;
        } else if (h.compression == kRle8) {
            for (int i = 0; i < value; ++i)
                put(colours[size_t(std::max(byte(), 0))]);
            at += value % 2; // runs end on a 16-bit boundary
        } else if (h.compression == kRle4) {
            int pair = 0;
            for (int i = 0; i < value; ++i) {
                if (i % 2 == 0)
                    pair = std::max(byte(), 0);
                put(colours[size_t(i % 2 ? pair & 0x0f : pair >> 4)]);
            }
            at += ((value + 1) / 2) % 2;
        } else {
            for (int i = 0; i < value; ++i) {
                const int blue = std::max(byte(), 0), green = std::max(byte(), 0), red = std::max(byte(), 0);
                put(qRgb(red, green, blue));
            }
            at += (3 * value) % 2;
        }
    }
    return true;
}

} // namespace

bool NeedsOwnBitmapReader(const QByteArray& file)
{
    const std::optional<Header> h = readHeader(file);
    if (!h || !readable(*h))
        return false;
    if (h->size != 12 && h->size != 40 && h->size != 64 && h->size != 108 && h->size != 124)
        return true;
    if (h->bits == 2 || h->compression == kAlphaBitfields || (h->os2 && h->compression == kOs2Rle24))
        return true;
    if (h->bits == 16 || (h->compression == kBitfields && h->bits == 32)) {
        for (const quint32 mask : h->masks) {
            if (mask != 0 && Channel(mask).width() != 8)
                return true;
        }
    }
    return false;
}

QImage DecodeBitmapFile(const QByteArray& file)
{
    const std::optional<Header> h = readHeader(file);
    if (!h || !readable(*h) || h->width <= 0 || h->height == 0 || (h->height < 0 && runLength(*h)))
        return {};
    for (const quint32 mask : h->masks) {
        // Bits beyond the pixel, or gaps in a mask, are damage.
        if (mask != 0 && (h->bits < 32 && mask >> h->bits != 0))
            return {};
        if (mask != 0 && std::popcount(mask) != 32 - std::countl_zero(mask) - std::countr_zero(mask))
            return {};
    }
    if (h->width * qAbs(h->height) > kMaxDecoderMemory / 4)
        return {};
    QImage image(int(h->width), int(qAbs(h->height)), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const std::vector<QRgb> colours = h->bits <= 8 ? palette(file, *h) : std::vector<QRgb>();
    bool anyAlpha = false;
    if (runLength(*h)) {
        if (!decodeRuns(file, *h, colours, image))
            return {};
        return image;
    }
    if (!decodeRows(file, *h, colours, image, anyAlpha))
        return {};
    // An alpha channel left at 0 throughout holds no transparency: many
    // writers leave it so.
    return h->masks[3] != 0 && anyAlpha ? image : image.convertToFormat(QImage::Format_RGB32);
}
