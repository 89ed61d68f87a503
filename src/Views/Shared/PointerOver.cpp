#include "Views/Shared/PointerOver.h"

#include "Platform/PlatformServices.h"
#include "Platform/WindowHints.h"

#include <QApplication>
#include <QWidget>

bool pointerOver(const QWidget* widget, const QPoint& globalPosition)
{
    if (!widget || !widget->isVisible() || !widget->rect().contains(widget->mapFromGlobal(globalPosition)))
        return false;
    const QWidget* own = widget->window();
    QList<quintptr> windows{own->winId()};
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != own && other->isVisible() && other->frameGeometry().contains(globalPosition))
            windows.append(other->winId());
    if (windows.size() == 1)
        return true;
    // Another window of ours holds the point too: the widget's is the one seen there when it is stacked above.
    const auto& hints = platform().windowHints;
    const QList<quintptr> order = hints ? hints->stackingOrder(windows) : QList<quintptr>{};
    return !order.isEmpty() && order.last() == windows.first();
}
