#include "Transfer/TransferPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>

namespace {

std::atomic<bool> g_stopping{false};

} // namespace

namespace TransferPool {

QThreadPool* pool()
{
    static QThreadPool* const instance = [] {
        auto* p = new QThreadPool(); // lives until the process ends, after the runs were waited for
        p->setMaxThreadCount(4);
        p->setExpiryTimeout(30000);
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopAndWait(); });
        return p;
    }();
    return instance;
}

QThreadPool* helpers()
{
    static QThreadPool* const instance = [] {
        auto* p = new QThreadPool(); // lives until the process ends; its work is waited for by the runs
        p->setMaxThreadCount(3);
        p->setExpiryTimeout(30000);
        return p;
    }();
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
