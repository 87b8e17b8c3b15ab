/*
 * Parses device-independent bitmaps carried by metafile records and decodes them to QImage.
 * readHeader checks the header and sizes the colour table to the bytes present, checkRows then
 * checks that every held pixel row fits, and parseDib and parsePackedDib join the two for separate
 * or packed storage, cutting the height to a band when one is given. decodeDib turns a checked
 * layout into an image: indexed and 24-bit rows are copied, 16- and 32-bit pixels are unpacked
 * through channel masks, and JPEG or PNG bits are handed to Qt.
 */
#include "pictures/metafile/dib.h"

#include <QList>
#include <QRgb>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiJpeg = 4;
constexpr std::uint32_t BiPng = 5;
constexpr std::uint32_t BiAlphaBitfields = 6;
// Colour usage whose table holds no entries; readHeader gives such entries a size of 0.
constexpr std::uint32_t DibPaletteIndices = 2;

// Accepted pairs of compression and depth. JPEG and PNG accept any depth, as their rows are never
// read here; an unknown compression rejects the bitmap.
bool validBitCount(std::uint32_t compression, int bitCount)
{
    switch (compression) {
    case BiRgb:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24
            || bitCount == 32;
    case BiBitfields:
    case BiAlphaBitfields:
        return bitCount == 16 || bitCount == 32;
    case BiRle8:
        return bitCount == 8;
    case BiRle4:
        return bitCount == 4;
    case BiJpeg:
    case BiPng:
        return true;
    default:
        return false;
    }
}

std::uint64_t strideOf(const DibLayout& dib)
{
    // Rows are padded to 32 bits: width 10 at 4 bits gives (40 + 31) / 32 = 2 words, 8 bytes. The
    // 64-bit product cannot overflow for any int width.
    return ((std::uint64_t(dib.width) * std::uint64_t(dib.bitCount) + 31) / 32) * 4;
}

// Reads the header and colour table at the start of block; leaves block
// positioned after the colour table. rowsFollow: the pixel rows come after
// the table in the same block (a packed bitmap), band rows of them when
// bandRows is not 0.
DibLayout readHeader(ByteReader& block, std::uint32_t usage, bool rowsFollow, std::uint32_t bandRows)
{
    DibLayout dib;
    const std::uint32_t headerSize = block.u32();
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t coloursUsed = 0;
    std::uint64_t tableStart = headerSize;
    // A 12-byte core header has unsigned 16-bit sizes and 3-byte colour entries; any header of 40
    // bytes or more is read in the info-header layout.
    if (headerSize == 12) {
        width = block.u16();
        height = block.u16();
        block.u16(); // planes
        dib.bitCount = block.u16();
        dib.colourEntrySize = 3;
    } else if (headerSize >= 40) {
        width = block.i32();
        height = block.i32();
        block.u16(); // planes
        dib.bitCount = block.u16();
        compression = block.u32();
        block.skip(12); // image size, resolution
        coloursUsed = block.u32();
        block.u32(); // colours important
        // A 40-byte header keeps its masks after itself, so the table starts 12 or 16 bytes later
        // (16 also passes the alpha mask, which is not read); a larger header holds the masks
        // inside headerSize.
        if (compression == BiBitfields || compression == BiAlphaBitfields) {
            for (std::uint32_t& mask : dib.masks)
                mask = block.u32();
            if (headerSize == 40)
                tableStart += compression == BiBitfields ? 12 : 16;
        }
    } else {
        throwBadMetafile();
    }
    // A negative height means top-down rows, but zero is rejected, as is a width that is not
    // positive.
    if (!validBitCount(compression, dib.bitCount) || width <= 0 || height == 0)
        throwBadMetafile();
    // Uncompressed 16-bit pixels are 5-5-5; uncompressed 32-bit pixels get the 8-bit channel masks
    // that decodeDib's plain32 path tests for.
    if (dib.bitCount == 16 && compression == BiRgb) {
        dib.masks[0] = 0x7C00;
        dib.masks[1] = 0x03E0;
        dib.masks[2] = 0x001F;
    } else if (dib.bitCount == 32 && compression == BiRgb) {
        dib.masks[0] = 0xFF0000;
        dib.masks[1] = 0x00FF00;
        dib.masks[2] = 0x0000FF;
    }
    dib.width = static_cast<int>(width);
    dib.topDown = height < 0;
    dib.height = static_cast<int>(height < 0 ? -height : height);
    dib.headerHeight = dib.height;
    // Run-length rows cannot run top-down. JPEG and PNG pictures carry their
    // own order, whatever the sign some writers give the height.
    if (height < 0 && (compression == BiRle8 || compression == BiRle4))
        throwBadMetafile();
    // Only uncompressed and bitfield rows are drawn by decodeDib; run-length stays not drawable,
    // and JPEG or PNG is made drawable in checkRows.
    dib.drawable = compression == BiRgb || compression == BiBitfields || compression == BiAlphaBitfields;
    if (compression == BiJpeg || compression == BiPng) {
        dib.encoding = compression == BiJpeg ? "JPEG" : "PNG";
        dib.topDown = true; // the picture's own rows, in its own order
    }

    // seek throws when the header, with any masks after it, runs past the block.
    block.seek(tableStart);
    // A zero count means the whole table the depth can index, 256 at 8 bits; deeper bitmaps keep
    // the stored count.
    std::uint64_t entries = coloursUsed;
    if (entries == 0 && dib.bitCount >= 1 && dib.bitCount <= 8)
        entries = std::uint64_t(1) << dib.bitCount;
    if (usage == DibPaletteColours)
        dib.colourEntrySize = 2;
    else if (usage == DibPaletteIndices)
        dib.colourEntrySize = 0;
    // Writers that leave the count at 0 often store fewer colours than the
    // depth allows: the table holds what there is room for, and the missing
    // colours are black. A count past what the depth can index is damage.
    const bool countFits = dib.bitCount <= 8 && entries <= (std::uint64_t(1) << dib.bitCount);
    // In a packed bitmap the rows' bytes (one band's, when banded) are held back before the table
    // is trimmed: 8 bits, stride 100, 100 rows and 10,400 bytes left leave room 400, so at most
    // 100 four-byte entries. A count the depth cannot index is not trimmed, and takeArray throws
    // if its bytes are missing.
    if (countFits && dib.colourEntrySize > 0) {
        std::uint64_t room = block.remaining();
        if (rowsFollow && dib.drawable) {
            const std::uint64_t rows
                = bandRows > 0 && bandRows < std::uint32_t(dib.height) ? bandRows : dib.height;
            const std::uint64_t needed = strideOf(dib) * rows;
            room = room > needed ? room - needed : 0;
        }
        entries = std::min<std::uint64_t>(entries, room / std::uint64_t(dib.colourEntrySize));
    }
    // takeArray moves the block past the table; entries of size 0 take no bytes. colourCount is
    // capped at 256.
    dib.colours = block.takeArray(entries, dib.colourEntrySize);
    dib.colourCount = dib.colourEntrySize == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(entries, 256));
    return dib;
}

// JPEG and PNG bits go whole to Qt and need no row check. For raw rows the division keeps height
// times stride from overflowing; stride is at least 4, since every raw depth is non-zero.
void checkRows(DibLayout& dib, ByteReader bits)
{
    dib.bits = bits;
    if (dib.encoding)
        dib.drawable = true;
    if (!dib.drawable || dib.encoding)
        return;
    dib.stride = strideOf(dib);
    if (std::uint64_t(dib.height) > bits.size() / dib.stride)
        throwBadMetafile();
}

// Called only for depths up to 8. The table always has 2^bitCount slots, black by default, and
// only the entries present are filled; a 1-bit bitmap with no colours becomes black and white.
QList<QRgb> colourTable(const DibLayout& dib)
{
    const int size = 1 << dib.bitCount;
    QList<QRgb> table(size, qRgb(0, 0, 0));
    ByteReader entries = dib.colours;
    const int count = std::min(dib.colourCount, size);
    for (int i = 0; i < count; ++i) {
        if (dib.colourEntrySize == 2) {
            // Indices into a logical palette the player does not keep.
            const int grey = std::min<int>(entries.u16(), 255);
            table[i] = qRgb(grey, grey, grey);
        } else {
            const int blue = entries.u8();
            const int green = entries.u8();
            const int red = entries.u8();
            if (dib.colourEntrySize == 4)
                entries.u8();
            table[i] = qRgb(red, green, blue);
        }
    }
    if (dib.colourCount == 0 && dib.bitCount == 1)
        table[1] = qRgb(255, 255, 255);
    return table;
}

// shift is the mask's lowest set bit and max the mask shifted down. value rounds the field to
// 0-255: mask 0x7C00 gives shift 10 and max 31, and a field of 16 becomes (16 × 255 + 15) / 31 =
// 132. A zero mask gives a channel that is always 0.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m)
        : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        max = mask >> shift;
    }
    int value(std::uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        return static_cast<int>((std::uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

} // namespace

// The height is cut to the band after readHeader; headerHeight keeps the full height, which
// dibitsRecord compares with height to find a band.
DibLayout parseDib(ByteReader info, ByteReader bits, std::uint32_t usage, std::uint32_t bandRows)
{
    DibLayout dib = readHeader(info, usage, false, bandRows);
    if (bandRows > 0 && bandRows < std::uint32_t(dib.height))
        dib.height = static_cast<int>(bandRows);
    checkRows(dib, bits);
    return dib;
}

// readHeader holds back room for the rows so the table cannot take their bytes; everything after
// the table becomes the rows.
DibLayout parsePackedDib(ByteReader packed, std::uint32_t usage, std::uint32_t bandRows)
{
    DibLayout dib = readHeader(packed, usage, true, bandRows);
    if (bandRows > 0 && bandRows < std::uint32_t(dib.height))
        dib.height = static_cast<int>(bandRows);
    checkRows(dib, packed.take(packed.remaining()));
    return dib;
}

QImage decodeDib(const DibLayout& dib, bool withAlpha)
{
    if (!dib.drawable)
        return {};
    if (dib.encoding) {
        const QByteArray bytes = QByteArray::fromRawData(dib.bits.data(), qsizetype(dib.bits.size()));
        // Qt decodes the embedded picture itself; a failed decode gives a null image.
        const QImage image = QImage::fromData(bytes, dib.encoding);
        return withAlpha ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : image;
    }
    // 16-bit pixels also land in RGB32, through the mask loop below.
    QImage::Format format = QImage::Format_RGB32;
    switch (dib.bitCount) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 4:
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        break;
    default:
        break;
    }
    QImage image(dib.width, dib.height, format);
    // A size Qt cannot allocate gives a null image rather than a throw.
    if (image.isNull())
        return {};
    if (dib.bitCount <= 8)
        image.setColorTable(colourTable(dib));

    const Channel red(dib.masks[0]);
    const Channel green(dib.masks[1]);
    const Channel blue(dib.masks[2]);
    const bool plain32 = dib.masks[0] == 0xFF0000 && dib.masks[1] == 0xFF00 && dib.masks[2] == 0xFF;
    const auto* base = reinterpret_cast<const uchar*>(dib.bits.data());
    for (int y = 0; y < dib.height; ++y) {
        // A bottom-up bitmap stores its last row first: with height 3, image row 0 reads source
        // row 2.
        const std::uint64_t sourceRow = dib.topDown ? y : dib.height - 1 - y;
        const uchar* in = base + sourceRow * dib.stride;
        uchar* out = image.scanLine(y);
        switch (dib.bitCount) {
        case 1:
            // Format_Mono puts the most significant bit first, as DIB rows do, so each row of
            // (width + 7) / 8 bytes is copied as is.
            std::memcpy(out, in, (std::size_t(dib.width) + 7) / 8);
            break;
        case 4:
            for (int x = 0; x < dib.width; ++x)
                out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
            break;
        case 8:
            std::memcpy(out, in, std::size_t(dib.width));
            break;
        case 24:
            // Format_BGR888 stores bytes blue, green, red, the DIB's own order.
            std::memcpy(out, in, std::size_t(dib.width) * 3);
            break;
        case 16:
        case 32: {
            auto* pixels = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < dib.width; ++x) {
                std::uint32_t pixel;
                if (dib.bitCount == 16) {
                    pixel = std::uint32_t(in[2 * x]) | (std::uint32_t(in[2 * x + 1]) << 8);
                } else {
                    const uchar* p = in + 4 * std::size_t(x);
                    pixel = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
                        | (std::uint32_t(p[3]) << 24);
                }
                int r, g, b;
                if (plain32) {
                    r = (pixel >> 16) & 0xFF;
                    g = (pixel >> 8) & 0xFF;
                    b = pixel & 0xFF;
                } else {
                    r = red.value(pixel);
                    g = green.value(pixel);
                    b = blue.value(pixel);
                }
                // Capping each colour at alpha keeps the premultiplied pixel valid: 0x80FFFFFF
                // becomes (128, 128, 128, 128).
                if (withAlpha && dib.bitCount == 32) {
                    const int a = pixel >> 24;
                    pixels[x] = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
                } else {
                    pixels[x] = qRgb(r, g, b);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return image;
}
