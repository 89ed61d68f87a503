#pragma once

#include <QMutex>
#include <QtGlobal>

#include <chrono>
#include <optional>

// A copy's speed in bytes per second, measured in windows of more than a quarter second: the bytes written since the
// window began, over its length, once it is longer than that; 0 until the first window has passed. A file's copy has
// one; the job has one that all its files' bytes go through, so that a job of many files each copied in less than a
// quarter second still shows the rate at which its bytes arrive.
class TransferSpeed {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr double windowSeconds = 0.25;

    // Begins the first window at `now`, unless one has begun.
    void start(Clock::time_point now);
    // `bytes` more were written at `now` (starting the first window there when none has begun); the speed then.
    double add(qint64 bytes, Clock::time_point now);
    double speed() const { return m_speed; }

private:
    std::optional<Clock::time_point> m_windowStart;
    qint64 m_bytes = 0;
    double m_speed = 0;
};

// The job's speed, which the copies of several helpers add to at once.
class SharedTransferSpeed {
public:
    void start(TransferSpeed::Clock::time_point now);
    double add(qint64 bytes, TransferSpeed::Clock::time_point now);
    double speed() const;

private:
    mutable QMutex m_lock;
    TransferSpeed m_speed;
};
