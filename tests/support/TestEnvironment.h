#pragma once

#include <QString>
#include <QTemporaryDir>

// Keeps every test away from the user's own configuration and runtime folders.
namespace TestEnvironment {
// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR (0700) at a private folder for this
// process and selects the offscreen platform unless one is chosen. Call before the QApplication exists.
void prepareProcess();
// The private folder made by prepareProcess().
QString processRoot();
} // namespace TestEnvironment

// Waits (spinning the event loop) until `condition` holds or `timeoutMs` passes; returns whether it held.
template <typename Pred>
bool waitUntil(Pred condition, int timeoutMs = 5000);

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <typename Pred>
bool waitUntil(Pred condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
