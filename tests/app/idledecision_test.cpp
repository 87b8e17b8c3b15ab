/*
 * Checks DecideIdle against a table of idle times and lock delays. The tests expect it to lock
 * once the delay has fully passed, with no further look. Otherwise the next look is due when the
 * delay runs out, at most 60 s away. A delay of zero or less never locks and looks again each
 * minute.
 */
#include <gtest/gtest.h>

#include "app/idletimer.h"

namespace {

using namespace std::chrono_literals;

TEST(IdleDecision, LocksOnceTheDelayHasPassedAndLooksAgainAtMostEachMinute)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds sinceInput;
        int delayMinutes;
        bool lock;
        std::chrono::milliseconds lookAgainIn;
    };
    const Case cases[] = {
        { "just typed, 5 min", 0ms, 5, false, 60s },
        { "4:30 idle, 5 min", 270s, 5, false, 30s },
        { "a millisecond short", 300'000ms - 1ms, 5, false, 1ms },
        { "exactly 5 min", 5min, 5, true, 0ms },
        { "long past (a night asleep)", 10h, 5, true, 0ms },
        { "65 s, 1 min", 65s, 1, true, 0ms },
        { "30 s, 1 min", 30s, 1, false, 30s },
        { "never: 0", 24h, 0, false, 60s },
        { "never: negative", 24h, -3, false, 60s },
        { "a day's delay", 23h, 24 * 60, false, 60s },
    };
    for (const Case& c : cases) {
        const IdleVerdict verdict = DecideIdle(c.sinceInput, c.delayMinutes);
        EXPECT_EQ(verdict.lock, c.lock) << c.name;
        EXPECT_EQ(verdict.lookAgainIn, c.lookAgainIn) << c.name;
    }
}

} // namespace
