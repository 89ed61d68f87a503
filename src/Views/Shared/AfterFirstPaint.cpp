/*
 * Delays work with an event filter on the window: the first paint event queues it on a zero timer
 * and retires the filter. The window is both the filter's parent and the timer's context, so the
 * work is dropped if the window is destroyed first.
 */
#include "Views/Shared/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window paints while it handles this event; the work runs on the turn after.
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) {
            // Removed at once, because the deletion comes later and another paint event would find
            // the work already moved away.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, [work = std::move(m_work)] { work(); });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void runAfterFirstPaint(QWidget* window, std::function<void()> work)
{
    if (!work)
        return;
    if (!window || !window->isVisible()) {
        QTimer::singleShot(0, window ? static_cast<QObject*>(window) : QCoreApplication::instance(), std::move(work));
        return;
    }
    new FirstPaintWatch(window, std::move(work));
}
