#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pictures/metafile/metafile.h"
#include "tempdir.h"

// Helpers shared by the metafile tests: fixtures, rendering and the record
// walking that damaged copies need.

inline QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The ground the tests draw on: any pixel left grey was not drawn.
inline const QColor Ground(128, 128, 128);

inline QImage render(const Picture& picture, QSize imageSize, QRect target = QRect())
{
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Ground);
    QPainter painter(&image);
    picture.draw(painter, target.isNull() ? QRect(QPoint(0, 0), imageSize) : target);
    painter.end();
    return image;
}

inline QImage renderNatural(const Picture& picture)
{
    return render(picture, picture.naturalSize());
}

inline std::uint32_t readLe32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

inline void writeLe32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

inline void writeLe16(QByteArray& bytes, qsizetype at, std::uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// Offset of the nth EMF record of a type, -1 when there is none.
inline qsizetype emfRecord(const QByteArray& emf, std::uint32_t type, int nth = 0)
{
    qsizetype at = 0;
    while (at + 8 <= emf.size()) {
        const std::uint32_t size = readLe32(emf, at + 4);
        if (readLe32(emf, at) == type && nth-- == 0)
            return at;
        if (size < 8)
            break;
        at += size;
    }
    return -1;
}

// Offset of the first METAHEADER of a WMF (after a placeable header).
inline qsizetype wmfHeader(const QByteArray& wmf)
{
    return readLe32(wmf, 0) == 0x9AC6CDD7 ? 22 : 0;
}

// Offset of the nth WMF record of a function, -1 when there is none.
inline qsizetype wmfRecord(const QByteArray& wmf, std::uint16_t function, int nth = 0)
{
    qsizetype at = wmfHeader(wmf) + 18;
    while (at + 6 <= wmf.size()) {
        const std::uint32_t words = readLe32(wmf, at);
        const auto found = std::uint16_t(std::uint8_t(wmf[at + 4]) | (std::uint8_t(wmf[at + 5]) << 8));
        if (found == function && nth-- == 0)
            return at;
        if (words < 3)
            break;
        at += qsizetype(words) * 2;
    }
    return -1;
}

// A small EMF written record by record: a 240 x 192 pixel picture.
class EmfWriter {
public:
    // bounds, frame (0.01 mm), " EMF", version, sizes filled by bytes(), two
    // handles, a 1920 x 1080 pixel, 508 x 286 mm reference device, then the
    // extension fields: no pixel format, no OpenGL, the device in
    // micrometres.
    static constexpr std::initializer_list<std::int64_t> kHeader = { 0, 0, 239, 191, 0, 0, 6350, 5080,
        0x464D4520, 0x10000, 0, 0, 3, 0, 0, 0, 1920, 1080, 508, 286, 0, 0, 0, 508000, 286000 };

    EmfWriter() { record(1, kHeader); }

    // A header of the given fields after its type and size, followed in the
    // same record by tail (a description, say).
    EmfWriter(const std::vector<std::int64_t>& header, const QByteArray& tail)
    {
        record(1, header);
        m_bytes += tail;
        m_bytes.resize((m_bytes.size() + 3) / 4 * 4, '\0');
        writeLe32(m_bytes, 4, std::uint32_t(m_bytes.size()));
    }

    void record(std::uint32_t type, std::initializer_list<std::int64_t> fields)
    {
        record(type, std::vector<std::int64_t>(fields));
    }
    void record(std::uint32_t type, const std::vector<std::int64_t>& fields)
    {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + 8 + 4 * qsizetype(fields.size()));
        writeLe32(m_bytes, at, type);
        writeLe32(m_bytes, at + 4, std::uint32_t(8 + 4 * fields.size()));
        qsizetype field = at + 8;
        for (std::int64_t value : fields) {
            writeLe32(m_bytes, field, std::uint32_t(value));
            field += 4;
        }
        ++m_records;
    }
    // A record of the given fields followed by raw bytes, padded to four.
    void record(std::uint32_t type, const std::vector<std::int64_t>& fields, const QByteArray& raw)
    {
        const qsizetype at = m_bytes.size();
        record(type, fields);
        m_bytes += raw;
        m_bytes.resize((m_bytes.size() + 3) / 4 * 4, '\0');
        writeLe32(m_bytes, at + 4, std::uint32_t(m_bytes.size() - at));
    }
    void pen(std::uint32_t style, int width, QRgb colour)
    {
        record(38, { 1, style, width, 0, colourRef(colour) }); // CREATEPEN
        record(37, { 1 }); // SELECTOBJECT
    }
    void brush(QRgb colour)
    {
        record(39, { 2, 0, colourRef(colour), 0 }); // CREATEBRUSHINDIRECT, solid
        record(37, { 2 });
    }
    // POLYGON (3), POLYBEZIERTO (5), POLYLINETO (6): bounds, count, points.
    void points(std::uint32_t type, const QList<QPoint>& points)
    {
        std::vector<std::int64_t> fields { 0, 0, 0, 0, points.size() };
        for (QPoint p : points) {
            fields.push_back(p.x());
            fields.push_back(p.y());
        }
        record(type, fields);
    }
    QByteArray bytes() const
    {
        QByteArray done = m_bytes;
        const qsizetype at = done.size();
        done.resize(at + 20);
        for (auto [offset, value] : { std::pair { 0, 14 }, { 4, 20 }, { 8, 0 }, { 12, 16 }, { 16, 20 } })
            writeLe32(done, at + offset, std::uint32_t(value)); // EOF
        writeLe32(done, 48, std::uint32_t(done.size()));
        writeLe32(done, 52, std::uint32_t(m_records + 1));
        return done;
    }

    static std::int64_t colourRef(QRgb c) { return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16); }

private:
    QByteArray m_bytes;
    int m_records = 0;
};
