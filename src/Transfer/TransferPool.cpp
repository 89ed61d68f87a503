#include "Transfer/TransferPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> g_stopping{false};

// A pool that lives until the process ends (its work is waited for before then).
QThreadPool* newPool(int threads)
{
    auto* p = new QThreadPool();
    p->setMaxThreadCount(threads);
    p->setExpiryTimeout(30000);
    return p;
}

} // namespace

namespace TransferPool {

QThreadPool* pool()
{
    static QThreadPool* const instance = [] {
        QThreadPool* p = newPool(4);
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopAndWait(); });
        return p;
    }();
    return instance;
}

QThreadPool* helpers()
{
    // The runs wait for their helpers. One helper per core, at least four (a helper copying small files mostly waits
    // in the file system, so four pay even on one or two cores) and at most eight (twelve copied small files no faster
    // than eight).
    static QThreadPool* const instance = newPool(std::clamp(QThread::idealThreadCount(), 4, 8));
    return instance;
}

bool isStopping()
{
    return g_stopping.load(std::memory_order_relaxed);
}

void stopAndWait()
{
    g_stopping.store(true);
    pool()->waitForDone();
}

} // namespace TransferPool
