#pragma once

#include <functional>
#include <memory>

// A timer started through a TimeSource.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts (or restarts) the timer: `fire` runs after `milliseconds`, and again every `milliseconds` when
    // `repeating`.
    virtual void start(int milliseconds, bool repeating, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The time seam of the interaction code: a monotonic clock to read and timers to start (the hover delays, the rest
// ticks, the subfolder menu's scroll repeat and pointer check, the drag watcher's wait after a mouse-up).
// steadyTime() is the real one; tests give one fake that moves both by hand.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    // Seconds since an arbitrary start; never goes back.
    virtual double seconds() const = 0;
    // A stopped timer; it belongs to the calling thread and must not outlive this source.
    virtual std::unique_ptr<Timer> makeTimer() = 0;
};

// The steady clock and QTimers, shared by the whole program.
TimeSource& steadyTime();
