/*
 * Tests the rules for keeping numbered older copies of a file: the name of each copy, whether a
 * new copy is due given the time of the newest one, and which renames make room for it.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "base/versionrule.h"

namespace base {
// Lets googletest print a VersionMove as 'from -> to' when a comparison of move lists fails.
void PrintTo(const VersionMove& move, std::ostream* out)
{
    *out << move.from << " -> " << move.to;
}
} // namespace base

namespace {

using namespace std::chrono_literals;
using base::VersionMove;

TEST(VersionRule, VersionsAreNumberedAfterTheFilesName)
{
    EXPECT_EQ(base::versionName("kaldrino.ini", 1), QByteArray("kaldrino.ini.1"));
    EXPECT_EQ(base::versionName("kaldrino.ini", 3), QByteArray("kaldrino.ini.3"));
}

TEST(VersionRule, AtMostOneVersionAMinute)
{
    // A fixed instant keeps each case independent of the real clock.
    const base::VersionTime now = std::chrono::system_clock::from_time_t(1'800'000'000);
    const struct {
        const char* what;
        std::optional<base::VersionTime> newest;
        bool due;
    } cases[] = {
        { "no version yet", std::nullopt, true },
        { "made this instant", now, false },
        { "made 59 seconds ago", now - 59s, false },
        { "made 59.999 seconds ago", now - 59999ms, false },
        { "made a minute ago", now - 60s, true },
        { "made two hours ago", now - 2h, true },
        { "dated 59 seconds ahead", now + 59s, false },
        { "dated a minute ahead: the clock was set back", now + 60s, true },
        { "dated a day ahead", now + 24h, true },
    };
    // A copy is due when there is none, or when the newest is at least 60 s older or at least 60 s
    // newer than now; 59.999 s before now is not enough.
    for (const auto& c : cases)
        EXPECT_EQ(base::VersionDue(c.newest, now), c.due) << c.what;
}

TEST(VersionRule, VersionsMoveUpAsFarAsTheFirstFreePlace)
{
    const struct {
        const char* what;
        std::array<bool, base::kKeptVersions> present;
        std::vector<VersionMove> moves;
    } cases[] = {
        { "none yet", { false, false, false }, {} },
        { "only the first", { true, false, false }, { { 1, 2 } } },
        { "the first two", { true, true, false }, { { 2, 3 }, { 1, 2 } } },
        { "all three: the oldest goes", { true, true, true }, { { 2, 3 }, { 1, 2 } } },
        { "the first taken back", { false, true, true }, {} },
        { "the second taken back", { true, false, true }, { { 1, 2 } } },
        { "only the second", { false, true, false }, {} },
        { "only the third", { false, false, true }, {} },
    };
    // Moves run from the highest first, so none overwrites a copy that is still to be moved: with
    // slots 1 and 2 taken, 2 -> 3 comes before 1 -> 2. Shifting stops at the first free slot, and
    // nothing moves when slot 1 is free.
    for (const auto& c : cases)
        EXPECT_EQ(base::VersionMoves(c.present), c.moves) << c.what;
}

} // namespace
