/*
 * Gives windows a Ctrl+Q action as they are shown, by filtering the events of the whole
 * application, and calls the given function when one is triggered. The filter always returns
 * false, so each event still reaches its receiver.
 */
#include "QuillApp/QuitShortcut.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
const char* const kActionName = "quitShortcut";
} // namespace

QuitShortcut::QuitShortcut(std::function<void()> quit, QObject* parent) : QObject(parent), m_quit(std::move(quit))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool QuitShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType type = widget->windowType();
    if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
        return false;
    // A window that is shown again still has its action. A second one with the same key would make
    // the shortcut ambiguous, and Qt would trigger neither.
    if (widget->findChild<QAction*>(QLatin1String(kActionName), Qt::FindDirectChildrenOnly))
        return false;
    auto* action = new QAction(widget);
    action->setObjectName(QLatin1String(kActionName));
    action->setShortcut(sequence());
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this] {
        if (m_quit)
            m_quit();
    });
    widget->addAction(action);
    return false;
}
