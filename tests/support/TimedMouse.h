#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Mouse events that carry the time the window system gave them (milliseconds), as a click on a busy machine reaches
// the program: later than it happened, with its own time. QTest's clicks take times of their own.
namespace TimedMouse {

inline void send(QWidget* to, QEvent::Type type, QPoint at, quint64 time, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(to, &event);
}

// A press at `time` and its release `holdMs` later.
inline void click(QWidget* to, QPoint at, quint64 time, int holdMs = 0, Qt::MouseButton button = Qt::LeftButton)
{
    send(to, QEvent::MouseButtonPress, at, time, button);
    send(to, QEvent::MouseButtonRelease, at, time + quint64(holdMs), button);
}

} // namespace TimedMouse
