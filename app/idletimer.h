#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>

class QEvent;

// What the idle timer does when it looks at the time since the last input:
// lock, or look again later.
struct IdleVerdict {
    bool lock = false;
    std::chrono::milliseconds lookAgainIn { 0 };
};

// Timers do not count the time a machine spends suspended: the next look
// is never further away than this, so that a long sleep is noticed soon
// after the machine wakes.
inline constexpr std::chrono::milliseconds kLongestIdleLook = std::chrono::minutes(1);

// After sinceInput without input, with a delay of delayMinutes (0: never).
IdleVerdict DecideIdle(std::chrono::milliseconds sinceInput, int delayMinutes);

// Whether the event is the user's keyboard or mouse input, as the window
// system delivered it (not an event the program made itself).
bool IsUserInput(const QEvent& event);

// Counts the time since the last input and calls onIdle once the delay has
// passed without any; it then stays stopped until started again. The clock
// gives milliseconds that wrap at 32 bits (TickCount, which counts
// suspended time, by default); delay() is asked at every look, so a change
// takes effect at the next one (look() at once).
class IdleTimer : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::uint32_t()>;

    IdleTimer(std::function<int()> delayMinutes, std::function<void()> onIdle, Clock clock = {},
        QObject* parent = nullptr);

    // Counts from now.
    void start();
    void stop();
    bool running() const { return m_running; }
    // Cheap enough for every key and mouse event.
    void noteInput();
    // Decides now: calls onIdle, or arms the timer for the next look.
    void look();
    // The armed timer's interval, or -1 when it is not armed; tests.
    std::chrono::milliseconds nextLookIn() const;

private:
    std::function<int()> m_delayMinutes;
    std::function<void()> m_onIdle;
    Clock m_clock;
    QTimer m_timer;
    std::uint32_t m_lastInput = 0;
    bool m_running = false;
};
