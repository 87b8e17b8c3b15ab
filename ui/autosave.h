#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The table is written after every change the user makes to it, through the
// window's one atomic save. Several changes within a second are written
// once: the first at once, the others together when the second since the
// last write is over.

using AutoSaveClockTime = std::chrono::steady_clock::time_point;
inline constexpr std::chrono::milliseconds kAutoSaveInterval { 1000 };

// What a change asks for, given when the table was last written (a write
// that failed counts) and whether a write is already planned.
struct AutoSaveStep {
    enum Kind {
        WriteNow,
        WriteLater, // after `delay`
        AlreadyPlanned, // the planned write will take this change along
    };
    Kind kind;
    std::chrono::milliseconds delay { 0 };

    friend bool operator==(const AutoSaveStep&, const AutoSaveStep&) = default;
};

// A clock that went back (the last write seems to lie ahead) counts as a
// second gone by.
AutoSaveStep DecideAutoSave(std::optional<AutoSaveClockTime> lastWrite, AutoSaveClockTime now,
    bool writePlanned, std::chrono::milliseconds interval = kAutoSaveInterval);

// The time and the one-shot timer the coalescing waits with; tests give
// their own.
class AutoSaveClock {
public:
    virtual ~AutoSaveClock() = default;
    virtual AutoSaveClockTime now() const = 0;
    // Calls fire once, after delay; replaces a timer already started.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// The steady clock and a QTimer.
std::unique_ptr<AutoSaveClock> MakeSystemAutoSaveClock();

// Writes the table after each change, coalesced as DecideAutoSave says.
// A write that fails is told once (tell), until one succeeds again; the
// change stays where it is, and the next change, or any other save, tries
// again. The window's other saves report to it (written, failed), so that
// a write they just made is not made again and an error they showed is not
// shown twice.
class AutoSave {
public:
    // write throws on failure; may() says whether writing is allowed now
    // (the table is open); tell receives the failure to show.
    AutoSave(std::function<void()> write, std::function<bool()> may,
        std::function<void(std::exception_ptr)> tell,
        std::unique_ptr<AutoSaveClock> clock = MakeSystemAutoSaveClock());
    ~AutoSave();
    AutoSave(const AutoSave&) = delete;
    AutoSave& operator=(const AutoSave&) = delete;

    // The user changed the table.
    void changed();
    // Another save of the whole table succeeded, or failed and its error
    // was shown.
    void written();
    void failed();

    // A change waits for its write.
    bool planned() const { return m_planned; }
    // Whether the last write, this one's or another's, failed.
    bool lastWriteFailed() const { return m_lastFailed; }

    void setClockForTesting(std::unique_ptr<AutoSaveClock> clock);

private:
    void writeNow();
    void noteWrite(bool ok);

    std::function<void()> m_write;
    std::function<bool()> m_may;
    std::function<void(std::exception_ptr)> m_tell;
    std::unique_ptr<AutoSaveClock> m_clock;
    std::optional<AutoSaveClockTime> m_lastWrite;
    bool m_planned = false;
    bool m_lastFailed = false;
    bool m_failureTold = false;
    bool m_writing = false;
};
