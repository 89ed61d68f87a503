/*
 * Supplies the real clock and timers behind the TimeSource interface, using QElapsedTimer and
 * QTimer.
 */
#include "Core/Interaction/TimeSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        // Connected once here, so a restart swaps the stored callback instead of adding a second
        // connection that would fire too.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void start(int milliseconds, bool repeating, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.setSingleShot(!repeating);
        m_timer.start(milliseconds);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

class SteadyTime final : public TimeSource {
public:
    SteadyTime() { m_elapsed.start(); }
    double seconds() const override { return static_cast<double>(m_elapsed.nsecsElapsed()) / 1e9; }
    std::unique_ptr<Timer> makeTimer() override { return std::make_unique<QtTimer>(); }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

TimeSource& steadyTime()
{
    // Its clock starts at the first call of this function, so readings are useful as differences.
    static SteadyTime time;
    return time;
}
