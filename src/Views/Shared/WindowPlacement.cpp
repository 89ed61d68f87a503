#include "Views/Shared/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint centredInside(const QSize& frame, const QRect& available)
{
    const auto axis = [](int start, int room, int length) { return start + std::max(0, (room - length) / 2); };
    return QPoint(axis(available.x(), available.width(), frame.width()),
                  axis(available.y(), available.height(), frame.height()));
}

void centreOnScreen(QWidget* window)
{
    if (!window)
        return;
    if (QLayout* layout = window->layout())
        layout->activate();
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window manager put around it, once known; before its first showing only the window itself.
    window->move(centredInside(window->frameGeometry().size(), screen->availableGeometry()));
}
