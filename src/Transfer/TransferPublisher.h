#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

// Hands a run's changes to its job on the GUI thread, in the order they were posted; the posting thread never
// waits. While changes keep coming, the GUI thread takes them in batches at most every kBatchMs (so a run of many
// small files does not wake it once per change); an urgent post (the end of a run) is taken at the next turn of the
// GUI thread's loop. Once the job is gone (detach()), posts are dropped.
class TransferPublisher {
public:
    static constexpr int kBatchMs = 15;
    static constexpr std::size_t kTypicalBatch = 512; // changes in one batch with many small files

    explicit TransferPublisher(QObject* target) : m_target(target) {}

    void post(std::function<void()> fn, bool urgent = false)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_target)
            return;
        if (m_pending.capacity() == 0)
            m_pending.reserve(kTypicalBatch); // each batch handed over leaves an empty vector behind
        m_pending.push_back(std::move(fn));
        if (urgent || !m_draining) {
            m_draining = true;
            QMetaObject::invokeMethod(
                m_target, [this] { drain(); }, Qt::QueuedConnection);
        }
    }

    // Called by the job's destructor, before its QObject part goes (which drops the wake-ups still queued and its
    // timers).
    void detach()
    {
        QMutexLocker lock(&m_mutex);
        m_target = nullptr;
        m_pending.clear();
    }

private:
    // On the GUI thread: runs every queued change in order, then looks again after kBatchMs while changes came.
    void drain()
    {
        std::vector<std::function<void()>> batch;
        {
            QMutexLocker lock(&m_mutex);
            batch.swap(m_pending);
            if (batch.empty()) {
                m_draining = false; // quiet: the next post wakes the GUI thread again
                return;
            }
        }
        for (auto& fn : batch)
            fn();
        QMutexLocker lock(&m_mutex);
        if (m_target)
            QTimer::singleShot(kBatchMs, m_target, [this] { drain(); });
    }

    QMutex m_mutex;
    QObject* m_target;
    std::vector<std::function<void()>> m_pending;
    bool m_draining = false; // a drain is queued or the batch timer runs
};
