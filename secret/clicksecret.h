#pragma once

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

// The click secret's decisions, apart from the screen that asks them.

// A click matches the stored point when it lies in the 21 x 21 square
// centred on it, edges included.
bool ClickMatches(std::int32_t storedX, std::int32_t storedY, std::int32_t x, std::int32_t y);

// The smallest side a recorded size may have.
inline constexpr int kMinRecordedSide = 16;

// The recorded size, when a picture of that natural size could have been
// shown at it: each side at least kMinRecordedSide, and the proportions the
// picture's own within 2% (or off by no more than the rounding of the
// fitted height to the pixel, which a very flat picture may exceed 2% by).
// Otherwise none, as if nothing were recorded: a size planted in the vault,
// 1 x 1 say, would map every click onto the same few pixels and let any
// clicks match.
std::optional<QSize> PlausibleRecordedSize(std::optional<QSize> recorded, QSize natural);

// A click on the picture shown at `shown`, in the pixels of the same picture
// shown at `recorded`: each axis scaled by the ratio of the two sizes,
// rounded to the nearest pixel, exact halves upward. The click is unchanged
// without a recorded size, when the sizes are equal, or when `shown` is
// empty.
QPoint ClickInRecordedPicture(QPoint click, QSize shown, std::optional<QSize> recorded);

// Whether clicks made on the picture shown at `shown` are the recorded
// secret: as many (at least one), and each, mapped into the recorded
// picture's pixels, within the square of the point of the same rank.
bool ClicksMatch(const std::vector<QPoint>& clicks, QSize shown, const std::vector<QPoint>& recorded,
    std::optional<QSize> recordedSize);
