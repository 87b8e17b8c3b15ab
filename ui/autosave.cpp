/*
 * Coalesces the table's writes: each reported change goes through DecideAutoSave, which writes at
 * once, arms a one-shot timer for the rest of the interval, or leaves an armed timer to carry the
 * change along. SystemClock supplies steady time and a QTimer that calls its stored callback once.
 * AutoSave keeps the last write time, whether a write is planned, and whether a failure was
 * already told. writeNow, written and failed all stop the timer and record the write through
 * noteWrite, so a save made elsewhere in the window restarts the interval just as an autosave
 * does.
 */
#include "ui/autosave.h"

#include <QTimer>
#include <utility>

AutoSaveStep DecideAutoSave(std::optional<AutoSaveClockTime> lastWrite, AutoSaveClockTime now,
    bool writePlanned, std::chrono::milliseconds interval)
{
    if (writePlanned)
        return { AutoSaveStep::AlreadyPlanned };
    if (!lastWrite || now < *lastWrite)
        return { AutoSaveStep::WriteNow };
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastWrite);
    if (since >= interval)
        return { AutoSaveStep::WriteNow };
    // Example: last write at 0 ms, change at 300 ms, interval 1000 ms: since is 300, so WriteLater
    // with a delay of 700 ms.
    return { AutoSaveStep::WriteLater, interval - since };
}

namespace {

class SystemClock : public AutoSaveClock {
public:
    SystemClock()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback is moved out before it runs, so the stop() that writeNow calls, which
            // empties m_fire, does not destroy the function while it is executing.
            if (auto fire = std::exchange(m_fire, nullptr))
                fire();
        });
    }

    AutoSaveClockTime now() const override { return std::chrono::steady_clock::now(); }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(delay);
    }

    void stop() override
    {
        m_timer.stop();
        m_fire = nullptr;
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

std::unique_ptr<AutoSaveClock> MakeSystemAutoSaveClock()
{
    return std::make_unique<SystemClock>();
}

AutoSave::AutoSave(std::function<void()> write, std::function<bool()> may,
    std::function<void(std::exception_ptr)> tell, std::unique_ptr<AutoSaveClock> clock)
    : m_write(std::move(write))
    , m_may(std::move(may))
    , m_tell(std::move(tell))
    , m_clock(std::move(clock))
{
}

AutoSave::~AutoSave()
{
    if (m_clock)
        m_clock->stop();
}

void AutoSave::setClockForTesting(std::unique_ptr<AutoSaveClock> clock)
{
    m_clock->stop();
    // stop() dropped the pending callback, so nothing will clear the flag later.
    m_planned = false;
    m_clock = std::move(clock);
}

void AutoSave::changed()
{
    // A change reported while m_write runs is ignored rather than starting a nested write.
    if (m_writing || (m_may && !m_may()))
        return;
    const AutoSaveStep step = DecideAutoSave(m_lastWrite, m_clock->now(), m_planned);
    switch (step.kind) {
    case AutoSaveStep::WriteNow:
        writeNow();
        break;
    case AutoSaveStep::WriteLater:
        m_planned = true;
        // The callback captures this; the destructor stops the clock so it cannot fire afterwards.
        m_clock->start(step.delay, [this] {
            m_planned = false;
            // may() is asked again at firing time, since the table may have been closed during the
            // delay.
            if (!m_may || m_may())
                writeNow();
        });
        break;
    case AutoSaveStep::AlreadyPlanned:
        break;
    }
}

void AutoSave::writeNow()
{
    // Stopping first keeps a pending timer from writing the same state a second time.
    m_clock->stop();
    m_planned = false;
    std::exception_ptr error;
    m_writing = true;
    try {
        m_write();
    } catch (...) {
        error = std::current_exception();
    }
    m_writing = false;
    noteWrite(!error);
    // noteWrite(false) leaves m_failureTold alone, so only the first failure in a run of failures
    // is told; the exchange marks it told.
    if (error && !std::exchange(m_failureTold, true) && m_tell)
        m_tell(error);
}

void AutoSave::written()
{
    m_clock->stop();
    m_planned = false;
    noteWrite(true);
}

void AutoSave::failed()
{
    m_clock->stop();
    m_planned = false;
    noteWrite(false);
    // The caller already showed this error, so a following autosave failure is not shown again.
    m_failureTold = true;
}

void AutoSave::noteWrite(bool ok)
{
    m_lastWrite = m_clock->now();
    m_lastFailed = !ok;
    if (ok)
        m_failureTold = false;
}
