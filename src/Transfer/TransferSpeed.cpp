/*
 * Works out a transfer rate from byte counts and times the caller passes in; the shared variant
 * holds one mutex for each whole call, so concurrent adds cannot mix their updates.
 */
#include "Transfer/TransferSpeed.h"

#include <QMutexLocker>

void TransferSpeed::start(Clock::time_point now)
{
    if (!m_windowStart)
        m_windowStart = now;
}

double TransferSpeed::add(qint64 bytes, Clock::time_point now)
{
    start(now);
    m_bytes += bytes;
    const double elapsed = std::chrono::duration<double>(now - *m_windowStart).count();
    // 1,000,000 bytes over 0.5 s give 2,000,000; at exactly 0.25 s the window stays open and the
    // previous speed is returned.
    if (elapsed > windowSeconds) {
        m_speed = static_cast<double>(m_bytes) / elapsed;
        m_windowStart = now;
        m_bytes = 0;
    }
    return m_speed;
}

void SharedTransferSpeed::start(TransferSpeed::Clock::time_point now)
{
    QMutexLocker lock(&m_lock);
    m_speed.start(now);
}

double SharedTransferSpeed::add(qint64 bytes, TransferSpeed::Clock::time_point now)
{
    QMutexLocker lock(&m_lock);
    return m_speed.add(bytes, now);
}

double SharedTransferSpeed::speed() const
{
    QMutexLocker lock(&m_lock);
    return m_speed.speed();
}
