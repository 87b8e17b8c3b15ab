#include "secret/clicksecret.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::int64_t kTolerance = 10;

bool within(std::int64_t stored, std::int64_t clicked)
{
    return std::llabs(clicked - stored) <= kTolerance;
}

// value * to / from, to the nearest whole number, halves upward: the floor
// of (2 * value * to + from) / (2 * from). With 32-bit inputs and positive
// sizes the products fit in 64 bits; a result past the 32-bit range (a
// recorded size read from a damaged vault) is held at its edge.
std::int32_t scaledAxis(std::int64_t value, std::int64_t from, std::int64_t to)
{
    const std::int64_t numerator = 2 * value * to + from;
    const std::int64_t denominator = 2 * from;
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0)
        --quotient;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        quotient, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool ClickMatches(std::int32_t storedX, std::int32_t storedY, std::int32_t x, std::int32_t y)
{
    return within(storedX, x) && within(storedY, y);
}

std::optional<QSize> PlausibleRecordedSize(std::optional<QSize> recorded, QSize natural)
{
    if (!recorded || recorded->width() < kMinRecordedSide || recorded->height() < kMinRecordedSide
        || natural.width() <= 0 || natural.height() <= 0)
        return std::nullopt;
    // The aspects rw / rh and nw / nh compared as cross products, exactly:
    // each product of two 32-bit sides fits in 64 bits.
    const std::int64_t rw = recorded->width();
    const std::int64_t rh = recorded->height();
    const std::int64_t nw = natural.width();
    const std::int64_t nh = natural.height();
    const std::int64_t gap = std::llabs(rw * nh - rh * nw);
    const bool within2Percent = gap <= rh * nw / 50;
    const bool withinHeightRounding = gap <= nw / 2;
    if (!within2Percent && !withinHeightRounding)
        return std::nullopt;
    return recorded;
}

QPoint ClickInRecordedPicture(QPoint click, QSize shown, std::optional<QSize> recorded)
{
    if (!recorded || *recorded == shown || shown.width() <= 0 || shown.height() <= 0)
        return click;
    return QPoint(scaledAxis(click.x(), shown.width(), recorded->width()),
        scaledAxis(click.y(), shown.height(), recorded->height()));
}

bool ClicksMatch(const std::vector<QPoint>& clicks, QSize shown, const std::vector<QPoint>& recorded,
    std::optional<QSize> recordedSize)
{
    if (clicks.empty() || clicks.size() != recorded.size())
        return false;
    bool all = true;
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const QPoint click = ClickInRecordedPicture(clicks[i], shown, recordedSize);
        all = ClickMatches(recorded[i].x(), recorded[i].y(), click.x(), click.y()) && all;
    }
    return all;
}
