/*
 * Measures the time since a drag entered from a stored start second; an empty start means stopped,
 * which elapsed() reports as 0.
 */
#include "Core/Interaction/HoverClock.h"

HoverClock::HoverClock(TimeSource& time, QObject* parent) : QObject(parent), m_time(time), m_restTimer(time.makeTimer())
{
}

void HoverClock::start()
{
    m_start = m_time.seconds();
    m_restTimer->start(m_restInterval, true, [this] { Q_EMIT restTick(); });
}

void HoverClock::stop()
{
    m_start.reset();
    m_restTimer->stop();
}

double HoverClock::elapsed() const
{
    return m_start ? m_time.seconds() - *m_start : 0.0;
}
