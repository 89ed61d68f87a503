#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <utility>

// Hands a run's changes to its job on the GUI thread, queued and in the order they were posted; the posting thread
// never waits. Once the job is gone (detach()), posts are dropped.
class TransferPublisher {
public:
    explicit TransferPublisher(QObject* target) : m_target(target) {}

    template <typename F>
    void post(F&& fn)
    {
        QMutexLocker lock(&m_mutex);
        if (m_target)
            QMetaObject::invokeMethod(m_target, std::forward<F>(fn), Qt::QueuedConnection);
    }

    // Called by the job's destructor, before its QObject part goes (which drops the posts still queued).
    void detach()
    {
        QMutexLocker lock(&m_mutex);
        m_target = nullptr;
    }

private:
    QMutex m_mutex;
    QObject* m_target;
};
