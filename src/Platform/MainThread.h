#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

// The one way work is handed to the GUI thread: results of background work, and GUI-thread work deferred until the
// current event is done. (The transfer engine's publisher batches a job's changes on top of a queued call too.)

// Runs `fn` later on the GUI thread, in the order of the calls (from any thread).
template <typename F>
void runOnMain(F&& fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(fn), Qt::QueuedConnection);
}

// Runs `fn` later on `context`'s thread; dropped when `context` is gone by then.
template <typename F>
void runOnMain(QObject* context, F&& fn)
{
    QMetaObject::invokeMethod(context, std::forward<F>(fn), Qt::QueuedConnection);
}

inline bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
