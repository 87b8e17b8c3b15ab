/*
 * Checks that the cell arithmetic of CellOfRecordedClick and CellIndexOf gives the same verdict as
 * ClickMatches: a click shares the recorded point's cell exactly when ClickMatches accepts it.
 * sameCell builds the cell from the recorded point and places the click using that cell's offset.
 * expectAgreement compares the two over whole ranges of points, and the display test first passes
 * each click through ClickInRecordedPicture. A last test pins the offset and index down to INT_MIN
 * and INT_MAX.
 */
#include <gtest/gtest.h>

#include <QPoint>
#include <QSize>
#include <climits>
#include <cstdint>

#include "secret/clicksecret.h"
#include "vault/clickcells.h"

// The encrypted vault keys the click secret by cells; a click must open it
// exactly when the scrambled vault's tolerance rule accepts it.
namespace {

bool sameCell(QPoint recorded, QPoint click)
{
    // The click is indexed with the recorded cell's own offset, so equal indexes mean the click
    // fell inside that very cell.
    const ClickCell cell = CellOfRecordedClick(recorded);
    return CellIndexOf(click, cell.offset) == cell.index;
}

// Every recorded point of the range against every click of the range, on
// both axes; stops after the first few disagreements.
void expectAgreement(int from, int to, int clickFrom, int clickTo)
{
    // Failures reported are capped at five. The two outer loops stop once that count is reached,
    // while the inner loops finish their row. Over 0 to 40 this is 41 to the fourth power, about
    // 2.8 million comparisons.
    int disagreements = 0;
    for (int rx = from; rx <= to && disagreements < 5; ++rx) {
        for (int ry = from; ry <= to && disagreements < 5; ++ry) {
            for (int cx = clickFrom; cx <= clickTo; ++cx) {
                for (int cy = clickFrom; cy <= clickTo; ++cy) {
                    const bool matches = ClickMatches(rx, ry, cx, cy);
                    if (sameCell({ rx, ry }, { cx, cy }) != matches && ++disagreements <= 5) {
                        ADD_FAILURE() << "recorded " << rx << "," << ry << " clicked " << cx << "," << cy
                                      << ": ClickMatches says " << matches;
                    }
                }
            }
        }
    }
}

TEST(ClickCells, SameCellExactlyWhenTheClickMatches)
{
    expectAgreement(0, 40, 0, 40);
}

// Clicks reach 15 pixels past the recorded range on each side, beyond the tolerance of 10, so
// refusals at both edges are compared too.
TEST(ClickCells, SameCellExactlyWhenTheClickMatchesLeftOfAndAboveTheOrigin)
{
    // A rounding toward zero would refuse good clicks here.
    expectAgreement(-30, 5, -45, 20);
}

TEST(ClickCells, SameCellExactlyWhenTheClickMatchesThroughTheDisplayMapping)
{
    struct Pair {
        QSize recorded, shown;
    };
    const Pair pairs[] = {
        { { 1024, 768 }, { 1440, 1080 } },
        { { 1440, 1080 }, { 1024, 768 } },
        { { 1024, 683 }, { 1620, 1080 } },
        { { 800, 600 }, { 400, 600 } },
        { { 640, 480 }, { 640, 480 } },
    };
    for (const Pair& pair : pairs) {
        int disagreements = 0;
        for (const QPoint recorded : { QPoint(0, 0), QPoint(5, 13), QPoint(20, 21), QPoint(333, 250),
                 QPoint(pair.recorded.width() - 1, pair.recorded.height() - 1) }) {
            // Every click shown within 30 pixels of where the point shows.
            const QPoint centre(recorded.x() * pair.shown.width() / pair.recorded.width(),
                recorded.y() * pair.shown.height() / pair.recorded.height());
            // The centre above is truncated by integer division; for example, 333 x 1440 / 1024
            // gives 468, not 468.28. The sweep of 30 either way is taken around that truncated
            // centre.
            for (int dx = -30; dx <= 30; ++dx) {
                for (int dy = -30; dy <= 30; ++dy) {
                    const QPoint mapped
                        = ClickInRecordedPicture(centre + QPoint(dx, dy), pair.shown, pair.recorded);
                    const bool matches = ClickMatches(recorded.x(), recorded.y(), mapped.x(), mapped.y());
                    if (sameCell(recorded, mapped) != matches && ++disagreements <= 5) {
                        ADD_FAILURE()
                            << "recorded " << pair.recorded.width() << "x" << pair.recorded.height()
                            << ", shown " << pair.shown.width() << "x" << pair.shown.height() << ": point "
                            << recorded.x() << "," << recorded.y() << ", click mapped to " << mapped.x()
                            << "," << mapped.y() << ": ClickMatches says " << matches;
                    }
                }
            }
        }
    }
}

TEST(ClickCells, TheRecordedPointIsTheCentreOfItsCellEvenAtTheEndsOfTheRange)
{
    for (const int p : { INT_MIN, INT_MIN + 10, INT_MIN + 11, -22, -21, -11, -10, -1, 0, 9, 10, 11, 20, 21,
             31, INT_MAX - 10, INT_MAX }) {
        // The sum is taken in std::int64_t because, at INT_MIN, the index times kClickCellSide
        // alone lies below int's range: it equals INT_MIN minus the offset minus 10.
        const ClickCell cell = CellOfRecordedClick({ p, p });
        // The offset must stay within 0 to 20 for every value, the extremes included.
        EXPECT_GE(cell.offset.x(), 0) << p;
        EXPECT_LE(cell.offset.x(), 20) << p;
        EXPECT_EQ(std::int64_t(cell.index.x()) * kClickCellSide + cell.offset.x() + 10, std::int64_t(p)) << p;
    }
}

} // namespace
