/*
 * Tests three functions of the click secret. ClickMatches is the tolerance test between a stored
 * point and a clicked one. ClickInRecordedPicture rescales a click on the picture as shown into
 * the pixels of the size it was recorded at. PlausibleRecordedSize decides whether a stored size
 * may be used for that rescaling at all. Each test walks a table of cases and names the failing
 * one, including stored values at INT_MIN and INT_MAX that must neither wrap nor overflow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "secret/clicksecret.h"

namespace {

// The cases set a tolerance of 10 on each axis, bounds included and axes independent. Stored 100
// accepts 90 to 110 and refuses 89 and 111, and a click 11 off on one axis fails even when the
// other axis is exact.
TEST(ClickMatches, AcceptsTheTwentyOneSquareEdgesIncluded)
{
    struct Case {
        int storedX, storedY, x, y;
        bool matches;
    };
    // From INT_MIN to INT_MAX the difference does not fit in an int. Those rows expect a refusal
    // rather than a wrapped small distance, and a match 10 inside each extreme.
    const Case cases[] = {
        { 100, 200, 100, 200, true },
        { 100, 200, 110, 190, true },
        { 100, 200, 90, 210, true },
        { 100, 200, 111, 200, false },
        { 100, 200, 89, 200, false },
        { 100, 200, 100, 211, false },
        { 100, 200, 100, 189, false },
        { 100, 200, 111, 211, false },
        // The fallback -1 of a damaged position accepts -11 to 9.
        { -1, 50, 9, 50, true },
        { -1, 50, 10, 50, false },
        { -1, -1, 0, 0, true },
        // Stored extremes must not wrap around.
        { INT_MIN, 0, INT_MAX, 0, false },
        { INT_MAX, 0, INT_MIN, 0, false },
        { INT_MAX, INT_MIN, INT_MAX - 10, INT_MIN + 10, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClickMatches(c.storedX, c.storedY, c.x, c.y), c.matches)
            << "stored " << c.storedX << "," << c.storedY << " clicked " << c.x << "," << c.y;
    }
}

// Each axis is scaled by recorded over shown and rounded to nearest. For example, 288 x 1024 /
// 1440 is 204.8, giving 205, and 1439 x 1024 / 1440 is 1023.3, giving the last recorded pixel,
// 1023. With no recorded size, or nothing shown, the click comes back unchanged.
TEST(ClickInRecordedPicture, ScalesEachAxisToTheRecordedSize)
{
    struct Case {
        const char* name;
        QPoint click;
        QSize shown;
        std::optional<QSize> recorded;
        QPoint expected;
    };
    // In the huge rows, the product 1023 x INT_MAX lies far above int's range, yet the expected
    // 2145386495 is that product over 1024, rounded. The scaling must therefore be computed wider
    // than int, while the result still fits.
    const Case cases[] = {
        { "same size", { 288, 270 }, { 1440, 1080 }, QSize(1440, 1080), { 288, 270 } },
        { "no recorded size", { 288, 270 }, { 1440, 1080 }, std::nullopt, { 288, 270 } },
        // 1600 x 1200 fitted to 1024 x 768, then to 1440 x 1080.
        { "larger now", { 288, 270 }, { 1440, 1080 }, QSize(1024, 768), { 205, 192 } },
        { "smaller now", { 205, 192 }, { 1024, 768 }, QSize(1440, 1080), { 288, 270 } },
        { "last pixel", { 1439, 1079 }, { 1440, 1080 }, QSize(1024, 768), { 1023, 767 } },
        { "origin", { 0, 0 }, { 1440, 1080 }, QSize(1024, 768), { 0, 0 } },
        // 3000 x 2000 fitted to 1024 x 683 and to 1620 x 1080: each axis by
        // its own ratio.
        { "other aspect", { 512, 341 }, { 1024, 683 }, QSize(1620, 1080), { 810, 539 } },
        { "one axis only", { 101, 77 }, { 400, 600 }, QSize(800, 600), { 202, 77 } },
        // Exact halves go up, not to even: 2.5 gives 3, 1.5 gives 2.
        { "halves", { 5, 1 }, { 200, 200 }, QSize(100, 300), { 3, 2 } },
        { "halves, other side", { 3, 3 }, { 200, 200 }, QSize(100, 300), { 2, 5 } },
        { "below and above a half", { 1, 2 }, { 3, 3 }, QSize(1, 1), { 0, 1 } },
        { "nothing shown", { 5, 5 }, { 0, 0 }, QSize(100, 100), { 5, 5 } },
        // A size read from a damaged vault cannot overflow the result.
        { "huge recorded size", { 1023, 767 }, { 1024, 768 }, QSize(INT_MAX, INT_MAX),
            { 2145386495, 2144687444 } },
        { "huge recorded size, far click", { INT_MAX, INT_MIN }, { 1, 1 }, QSize(INT_MAX, INT_MAX),
            { INT_MAX, INT_MIN } },
    };
    for (const Case& c : cases) {
        const QPoint mapped = ClickInRecordedPicture(c.click, c.shown, c.recorded);
        EXPECT_EQ(mapped, c.expected) << c.name << ": got " << mapped.x() << "," << mapped.y();
    }
}

// The cases accept a recorded size only when both sides are at least 16 and its proportions lie
// within 2% of the picture's. At 1000 high, 1020 wide is accepted and 1021 refused, and at 1000
// wide, 980 high (2.04% off) is refused. A flat picture's rounded side still passes: 2000 x 33
// recorded as 1000 x 16. By contrast, 1000 x 17 for 2000 x 36, which fits to 1000 x 18, does not
// pass, and an empty picture trusts no size.
TEST(PlausibleRecordedSize, TrustsOnlyASizeThePictureCouldHaveBeenShownAt)
{
    struct Case {
        const char* name;
        std::optional<QSize> recorded;
        QSize natural;
        bool trusted;
    };
    const Case cases[] = {
        { "fitted to 1024 x 768", QSize(1024, 768), { 1600, 1200 }, true },
        { "natural size", QSize(640, 480), { 640, 480 }, true },
        { "nothing recorded", std::nullopt, { 640, 480 }, false },
        // Planted: every click would land on the same few pixels.
        { "1 x 1", QSize(1, 1), { 1600, 1200 }, false },
        { "1 x 1 of a 1 x 1 picture", QSize(1, 1), { 1, 1 }, false },
        { "16 x 12", QSize(16, 12), { 1600, 1200 }, false },
        { "16 x 16, the smallest", QSize(16, 16), { 32, 32 }, true },
        { "15 wide", QSize(15, 16), { 15, 16 }, false },
        { "15 high", QSize(16, 15), { 16, 15 }, false },
        // Proportions: 2% either way, edges included.
        { "other proportions", QSize(1024, 768), { 1600, 900 }, false },
        { "2% wider", QSize(1020, 1000), { 1000, 1000 }, true },
        { "2.1% wider", QSize(1021, 1000), { 1000, 1000 }, false },
        { "1.9% taller", QSize(1000, 981), { 1000, 1000 }, true },
        { "2% taller", QSize(1000, 980), { 1000, 1000 }, false }, // 1000 / 980 is 2.04% off
        // 2000 x 33 fitted to a width of 1000: 16.5 rounds to 16, 3% off.
        { "flat, height rounded", QSize(1000, 16), { 2000, 33 }, true },
        { "flat, one pixel off", QSize(1000, 17), { 2000, 36 }, false },
        { "empty picture", QSize(640, 480), { 0, 0 }, false },
        { "huge, right proportions", QSize(INT_MAX, INT_MAX), { 1000, 1000 }, true },
        { "huge picture, huge size", QSize(INT_MAX, INT_MAX - 1), { INT_MAX, INT_MAX }, true },
    };
    for (const Case& c : cases) {
        const std::optional<QSize> trusted = PlausibleRecordedSize(c.recorded, c.natural);
        // A trusted size must come back exactly as recorded, so the whole optional is compared,
        // not only whether it holds a value.
        EXPECT_EQ(trusted, c.trusted ? c.recorded : std::nullopt) << c.name;
    }
}

} // namespace
