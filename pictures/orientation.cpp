#include "pictures/orientation.h"

namespace {

// Reads of the EXIF data, in its byte order; 0 past its end.
struct TiffReader {
    const QByteArray& bytes;
    qsizetype start, size;
    bool bigEndian;

    quint32 read(qsizetype at, int count) const
    {
        if (at < 0 || at + count > size)
            return 0;
        quint32 value = 0;
        for (int i = 0; i < count; ++i) {
            const quint32 byte = quint8(bytes[start + at + (bigEndian ? i : count - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }
};

int orientationInExif(const QByteArray& jpeg, qsizetype start, qsizetype size)
{
    if (size < 8)
        return 1;
    const QByteArray order = jpeg.mid(start, 2);
    if (order != "II" && order != "MM")
        return 1;
    const TiffReader tiff { jpeg, start, size, order == "MM" };
    if (tiff.read(2, 2) != 42)
        return 1;
    const qsizetype directory = tiff.read(4, 4);
    const quint32 entries = tiff.read(directory, 2);
    for (quint32 i = 0; i < entries && directory + 2 + 12 * qsizetype(i) + 12 <= size; ++i) {
        const qsizetype entry = directory + 2 + 12 * qsizetype(i);
        if (tiff.read(entry, 2) == 0x0112 && tiff.read(entry + 2, 2) == 3) { // Orientation, SHORT
            const int value = int(tiff.read(entry + 8, 2));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

} // namespace

int ExifOrientation(const QByteArray& jpeg)
{
    if (jpeg.size() < 4 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8)
        return 1;
    // The markers before the picture's data, each with its length.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (quint8(jpeg[at]) != 0xFF)
            return 1;
        const int marker = quint8(jpeg[at + 1]);
        if (marker == 0xFF) { // padding
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the data starts, or the file ends
            return 1;
        const qsizetype length = (qsizetype(quint8(jpeg[at + 2])) << 8) | quint8(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            return 1;
        const qsizetype data = at + 4;
        if (marker == 0xE1 && length >= 8 && jpeg.mid(data, 6) == QByteArray("Exif\0\0", 6))
            return orientationInExif(jpeg, data + 6, length - 8);
        at += 2 + length;
    }
    return 1;
}

QTransform OrientationTransform(int orientation)
{
    switch (orientation) {
    case 2: // mirrored left to right
        return QTransform(-1, 0, 0, 1, 0, 0);
    case 3: // half a turn
        return QTransform(-1, 0, 0, -1, 0, 0);
    case 4: // mirrored top to bottom
        return QTransform(1, 0, 0, -1, 0, 0);
    case 5: // rows become columns
        return QTransform(0, 1, 1, 0, 0, 0);
    case 6: // a quarter turn clockwise
        return QTransform(0, 1, -1, 0, 0, 0);
    case 7: // rows become columns, from the other corner
        return QTransform(0, -1, -1, 0, 0, 0);
    case 8: // a quarter turn anticlockwise
        return QTransform(0, -1, 1, 0, 0, 0);
    default:
        return QTransform();
    }
}
