// When the table window writes the table after a change: at once, or once
// the second since the last write is over, several changes together; a
// failure told once and tried again.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/kaldrinoerror.h"
#include "fakeautosaveclock.h"
#include "ui/autosave.h"

namespace {

using namespace std::chrono_literals;
using Step = AutoSaveStep;

// A fixed point five hours into the fake clock, so a last write can be set before it or, with a
// negative lastWriteAgo, after it.
const AutoSaveClockTime kNow { std::chrono::hours(5) };

struct DecisionCase {
    const char* name;
    // A negative value puts the last write after kNow, as when the system clock was set back.
    std::optional<std::chrono::milliseconds> lastWriteAgo; // none: never written
    bool planned;
    Step expected;
};

class AutoSaveDecision : public ::testing::TestWithParam<DecisionCase> { };

TEST_P(AutoSaveDecision, DecidesWhenToWrite)
{
    const DecisionCase& c = GetParam();
    std::optional<AutoSaveClockTime> last;
    if (c.lastWriteAgo)
        last = kNow - *c.lastWriteAgo;
    // With no interval given, the table shows a one-second interval. A write 400ms ago gives
    // WriteLater after 1000 - 400 = 600ms. Exactly 1000ms counts as due, and so does a last write
    // in the future. A planned write wins over every other case, even one long due.
    const Step step = DecideAutoSave(last, kNow, c.planned);
    EXPECT_EQ(step.kind, c.expected.kind);
    EXPECT_EQ(step.delay, c.expected.delay);
}

INSTANTIATE_TEST_SUITE_P(Table, AutoSaveDecision,
    ::testing::Values(DecisionCase { "neverWritten", std::nullopt, false, { Step::WriteNow } },
        DecisionCase { "justWritten", 0ms, false, { Step::WriteLater, 1000ms } },
        DecisionCase { "writtenAtFourTenths", 400ms, false, { Step::WriteLater, 600ms } },
        DecisionCase { "oneMillisecondLeft", 999ms, false, { Step::WriteLater, 1ms } },
        DecisionCase { "exactlyASecond", 1000ms, false, { Step::WriteNow } },
        DecisionCase { "longAgo", 3600000ms, false, { Step::WriteNow } },
        DecisionCase { "clockWentBack", -50ms, false, { Step::WriteNow } },
        DecisionCase { "plannedAlready", 400ms, true, { Step::AlreadyPlanned } },
        DecisionCase { "plannedThoughDue", 5000ms, true, { Step::AlreadyPlanned } },
        DecisionCase { "plannedNeverWritten", std::nullopt, true, { Step::AlreadyPlanned } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoSaveDecisionInterval, FollowsTheIntervalGiven)
{
    // With a 250ms interval, a write 100ms ago waits 250 - 100 = 150ms, and one 250ms ago is
    // written now.
    EXPECT_EQ(DecideAutoSave(kNow - 100ms, kNow, false, 250ms), (Step { Step::WriteLater, 150ms }));
    EXPECT_EQ(DecideAutoSave(kNow - 250ms, kNow, false, 250ms), (Step { Step::WriteNow }));
}

// An AutoSave on the fake clock, whose writes are counted and may fail.
class AutoSaveTest : public ::testing::Test {
protected:
    // The write callback counts the attempt before it may throw, so writes includes failed
    // attempts. The allowed flag is read through a callback at each decision. Each reported
    // failure adds to told.
    AutoSaveTest()
        : time(std::make_shared<FakeAutoSaveTime>())
        , save(
              [this] {
                  ++writes;
                  if (failing)
                      throw VaultWriteError("Impossible d'écrire dans /tmp/x/kaldrino.ini");
              },
              [this] { return allowed; }, [this](std::exception_ptr) { ++told; },
              std::make_unique<FakeAutoSaveClock>(time))
    {
    }

    std::shared_ptr<FakeAutoSaveTime> time;
    int writes = 0;
    int told = 0;
    bool failing = false;
    bool allowed = true;
    // Declared last because members are initialized in declaration order: time, the counters and
    // the flags must exist before the callbacks and the fake clock are handed to AutoSave.
    AutoSave save;
};

TEST_F(AutoSaveTest, TheFirstChangeIsWrittenAtOnceTheNextOnesTogether)
{
    save.changed();
    EXPECT_EQ(writes, 1) << "at once";
    EXPECT_FALSE(save.planned());

    // 200ms after the first write, the timer is set for the 800ms left of the second.
    time->advance(200ms);
    save.changed();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(save.planned());
    EXPECT_EQ(time->timerLeft(), 800ms);
    time->advance(300ms);
    save.changed();
    save.changed();
    // At 500ms the planned write is still due at 1000ms, so 500ms are left and the extra changes
    // do not move it.
    EXPECT_EQ(time->timerLeft(), 500ms) << "the planned write is not put off";
    time->advance(499ms);
    EXPECT_EQ(writes, 1);
    time->advance(1ms);
    EXPECT_EQ(writes, 2) << "three changes, one write";
    EXPECT_FALSE(save.planned());

    // The planned write happened at 1000ms, so a change at 2000ms finds a full second over and
    // writes at once.
    time->advance(1000ms);
    save.changed();
    EXPECT_EQ(writes, 3) << "a second later: at once again";
    EXPECT_EQ(told, 0);
}

TEST_F(AutoSaveTest, NothingIsWrittenWhileWritingIsNotAllowed)
{
    allowed = false;
    save.changed();
    EXPECT_EQ(writes, 0);
    // While writing is not allowed, a change neither writes nor starts a timer.
    EXPECT_FALSE(time->timerRunning());

    allowed = true;
    save.changed();
    time->advance(100ms);
    save.changed();
    // The flag is read again when the timer fires, so the write is dropped and the plan cleared
    // instead of being kept.
    allowed = false; // the table closed, or locked, before the planned write
    time->advance(1000ms);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(save.planned());
}

TEST_F(AutoSaveTest, AFailureIsToldOnceAndTriedAgainAtTheNextChange)
{
    failing = true;
    save.changed();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(save.lastWriteFailed());

    // Timeline: failed write at 0 is reported. The change at 2000 writes at once and fails. The
    // change at 2100 plans a write for 3100, which fails too. That makes three attempts and one
    // report.
    time->advance(2000ms);
    save.changed();
    time->advance(100ms);
    save.changed();
    time->advance(1000ms);
    EXPECT_EQ(writes, 3) << "each change tries again, a second's changes once";
    EXPECT_EQ(told, 1) << "told once, not once per change";

    failing = false;
    // At 4100 the write succeeds and clears the failed state.
    time->advance(1000ms);
    save.changed();
    EXPECT_EQ(writes, 4);
    EXPECT_FALSE(save.lastWriteFailed());

    // Once a write went through, the next failure is news again.
    failing = true;
    // At 5100 the write fails again. Since the last write had succeeded, this failure is reported.
    time->advance(1000ms);
    save.changed();
    EXPECT_EQ(told, 2);
}

TEST_F(AutoSaveTest, TheWindowsOwnSavesCountAsWrites)
{
    save.changed();
    time->advance(100ms);
    save.changed();
    ASSERT_TRUE(save.planned());
    // written() counts as a write: it cancels the planned write and stops its timer, so nothing is
    // written in the next 5000ms.
    save.written(); // "Ajouter" saved the whole table meanwhile
    EXPECT_FALSE(save.planned());
    EXPECT_FALSE(time->timerRunning());
    time->advance(5000ms);
    EXPECT_EQ(writes, 1);

    // A failure of theirs was shown by them: the next failed write is
    // not told again.
    save.failed();
    EXPECT_TRUE(save.lastWriteFailed());
    failing = true;
    time->advance(1000ms);
    save.changed();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(told, 0);
}

} // namespace
