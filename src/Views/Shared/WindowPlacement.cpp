#include "Views/Shared/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Moves `window` so that `size` at its top-left is centred in the available area of `screen` (nothing without one).
void centreOn(QWidget* window, const QScreen* screen, const QSize& size)
{
    if (window && screen)
        window->move(centredInside(size, screen->availableGeometry()));
}

} // namespace

QPoint centredInside(const QSize& frame, const QRect& available)
{
    const auto axis = [](int start, int room, int length) { return start + std::max(0, (room - length) / 2); };
    return QPoint(axis(available.x(), available.width(), frame.width()),
                  axis(available.y(), available.height(), frame.height()));
}

void centreOnPointerScreen(QWidget* window)
{
    if (!window)
        return;
    if (QLayout* layout = window->layout())
        layout->activate();
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The frame the window manager put around it, once known; before its first showing only the window itself.
    centreOn(window, screen, window->frameGeometry().size());
}

void centreOnOwnScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    centreOn(window, screen, window->size());
}

void centreOnPrimaryScreen(QWidget* window)
{
    if (window)
        centreOn(window, QGuiApplication::primaryScreen(), window->size());
}
