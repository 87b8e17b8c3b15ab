#include "vault/clickcells.h"

#include <cstdint>

namespace {

// Division and remainder rounding toward minus infinity: C++'s own round
// toward zero and would put a click left of or above the origin into the
// wrong cell.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

std::int64_t floorMod(std::int64_t value, std::int64_t divisor)
{
    return value - floorDiv(value, divisor) * divisor;
}

constexpr std::int64_t kHalfSide = kClickCellSide / 2;

// 64-bit arithmetic: a coordinate near the edges of the 32-bit range must
// not wrap. The index of any 32-bit coordinate fits in 32 bits again.
int offsetOf(int recorded)
{
    return static_cast<int>(floorMod(std::int64_t(recorded) - kHalfSide, kClickCellSide));
}

int indexOf(int coordinate, int offset)
{
    return static_cast<int>(floorDiv(std::int64_t(coordinate) - offset, kClickCellSide));
}

} // namespace

ClickCell CellOfRecordedClick(QPoint recorded)
{
    const QPoint offset(offsetOf(recorded.x()), offsetOf(recorded.y()));
    return { offset, CellIndexOf(recorded, offset) };
}

QPoint CellIndexOf(QPoint click, QPoint offset)
{
    return QPoint(indexOf(click.x(), offset.x()), indexOf(click.y(), offset.y()));
}
