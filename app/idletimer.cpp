/*
 * Decides from a 32-bit millisecond clock whether the user has been idle for the delay, and arms a
 * single-shot timer for the next decision. start records input and looks at once; each look either
 * re-arms the timer with DecideIdle's wait or stops and calls onIdle. noteInput only moves the
 * timestamp without touching the timer, so the next look works out the remaining time afresh.
 */
#include "app/idletimer.h"

#include <QEvent>
#include <algorithm>

#include "vault/tickcount.h"

IdleVerdict DecideIdle(std::chrono::milliseconds sinceInput, int delayMinutes)
{
    // A delay of zero or less never locks, yet keeps looking every minute, so a delay set later is
    // taken up within a minute.
    if (delayMinutes <= 0)
        return { false, kLongestIdleLook };
    const std::chrono::milliseconds delay = std::chrono::minutes(delayMinutes);
    if (sinceInput >= delay)
        return { true, std::chrono::milliseconds(0) };
    // With a 5-minute delay and 4.5 minutes since input, 30 s remain, under the one-minute cap, so
    // the next look is in 30 s.
    return { false, std::min(delay - sinceInput, kLongestIdleLook) };
}

bool IsUserInput(const QEvent& event)
{
    if (!event.spontaneous())
        return false;
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

IdleTimer::IdleTimer(
    std::function<int()> delayMinutes, std::function<void()> onIdle, Clock clock, QObject* parent)
    : QObject(parent)
    , m_delayMinutes(std::move(delayMinutes))
    , m_onIdle(std::move(onIdle))
    , m_clock(clock ? std::move(clock) : Clock(&TickCount))
{
    m_timer.setSingleShot(true);
    // A coarse timer may be late by 5 %, three seconds in a minute.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IdleTimer::look);
}

void IdleTimer::start()
{
    m_running = true;
    noteInput();
    look();
}

void IdleTimer::stop()
{
    m_running = false;
    m_timer.stop();
}

void IdleTimer::noteInput()
{
    m_lastInput = m_clock();
}

void IdleTimer::look()
{
    if (!m_running)
        return;
    // Unsigned: right across the clock's wrap.
    const std::uint32_t since = m_clock() - m_lastInput;
    const IdleVerdict verdict = DecideIdle(std::chrono::milliseconds(since), m_delayMinutes());
    if (!verdict.lock) {
        m_timer.start(verdict.lookAgainIn);
        return;
    }
    // Stopped before onIdle, so a start() made from inside onIdle is not undone afterwards.
    stop();
    m_onIdle();
}

std::chrono::milliseconds IdleTimer::nextLookIn() const
{
    return m_timer.isActive() ? std::chrono::milliseconds(m_timer.interval()) : std::chrono::milliseconds(-1);
}
