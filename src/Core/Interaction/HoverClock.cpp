#include "Core/Interaction/HoverClock.h"

#include <QElapsedTimer>

#include <memory>

MonotonicClock steadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return static_cast<double>(timer->nsecsElapsed()) / 1e9; };
}

HoverClock::HoverClock(MonotonicClock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock))
{
    m_restTimer.setInterval(50);
    connect(&m_restTimer, &QTimer::timeout, this, &HoverClock::restTick);
}

void HoverClock::start()
{
    m_start = m_clock();
    m_restTimer.start();
}

void HoverClock::stop()
{
    m_start.reset();
    m_restTimer.stop();
}

double HoverClock::elapsed() const
{
    return m_start ? m_clock() - *m_start : 0.0;
}
