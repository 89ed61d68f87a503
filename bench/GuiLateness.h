#pragma once

// How late a timer of the GUI thread fires: a precise timer of `tickMs` records, at each tick, how much later than due
// it came. A GUI thread held up by work shows as lateness; an idle one as about none. Shared by the benchmarks.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <vector>

// The value below which `share` (0 to 1) of `values` lie.
inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

class GuiLateness {
public:
    explicit GuiLateness(int tickMs = 10) : m_tickMs(tickMs)
    {
        m_lateMs.reserve(100000);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_lateMs.push_back(std::max(0.0, double(m_tick.nsecsElapsed()) / 1e6 - m_tickMs));
            m_tick.restart();
        });
    }
    // Ticks from now on are recorded (added to those recorded before).
    void start()
    {
        m_tick.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    void clear() { m_lateMs.clear(); }

    const std::vector<double>& lateMs() const { return m_lateMs; }
    double worst() const { return m_lateMs.empty() ? 0 : *std::max_element(m_lateMs.begin(), m_lateMs.end()); }
    double percentileMs(double share) const { return percentile(m_lateMs, share); }

private:
    int m_tickMs;
    std::vector<double> m_lateMs;
    QElapsedTimer m_tick;
    QTimer m_timer;
};
