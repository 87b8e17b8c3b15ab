#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "ui/autosave.h"

// A clock that moves only when the test says, and the one-shot timer on it.
// The test keeps the state; the AutoSave owns the clock.
struct FakeAutoSaveTime {
    AutoSaveClockTime now { std::chrono::hours(1) };
    std::optional<AutoSaveClockTime> due;
    std::function<void()> fire;

    // Moves the clock on, firing the timer when its time comes.
    void advance(std::chrono::milliseconds by)
    {
        now += by;
        if (due && now >= *due) {
            due.reset();
            if (auto f = std::exchange(fire, nullptr))
                f();
        }
    }
    bool timerRunning() const { return due.has_value(); }
    std::chrono::milliseconds timerLeft() const
    {
        return due ? std::chrono::duration_cast<std::chrono::milliseconds>(*due - now)
                   : std::chrono::milliseconds(-1);
    }
};

class FakeAutoSaveClock : public AutoSaveClock {
public:
    explicit FakeAutoSaveClock(std::shared_ptr<FakeAutoSaveTime> time)
        : m_time(std::move(time))
    {
    }
    AutoSaveClockTime now() const override { return m_time->now; }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_time->due = m_time->now + delay;
        m_time->fire = std::move(fire);
    }
    void stop() override
    {
        m_time->due.reset();
        m_time->fire = nullptr;
    }

private:
    std::shared_ptr<FakeAutoSaveTime> m_time;
};
