#pragma once

#include "Core/Interaction/TimeSource.h"

#include <QObject>

#include <memory>
#include <optional>

// The clock of a drag that hovers over a target: started when the drag enters, read at every drag update. While it
// runs, a rest timer ticks every restInterval() milliseconds, because X11 sends no drag updates while the pointer
// rests and the targets still have to notice that the delay has passed.
class HoverClock : public QObject {
    Q_OBJECT
public:
    explicit HoverClock(TimeSource& time = steadyTime(), QObject* parent = nullptr);

    // Starts (or restarts) counting from now, and the rest timer with it.
    void start();
    // Stops counting and the rest timer.
    void stop();

    bool isRunning() const { return m_start.has_value(); }
    // Seconds since start(); 0 while stopped.
    double elapsed() const;
    // Whether the clock runs and at least / more than `delay` seconds have passed.
    bool reached(double delay) const { return isRunning() && elapsed() >= delay; }
    bool passed(double delay) const { return isRunning() && elapsed() > delay; }

    int restInterval() const { return m_restInterval; }
    // Takes effect at the next start().
    void setRestInterval(int milliseconds) { m_restInterval = milliseconds; }
    bool restTimerActive() const { return m_restTimer->isActive(); }

Q_SIGNALS:
    // The pointer may be resting: the owner should treat this as a drag update.
    void restTick();

private:
    TimeSource& m_time;
    std::optional<double> m_start;
    std::unique_ptr<Timer> m_restTimer;
    int m_restInterval = 50;
};
