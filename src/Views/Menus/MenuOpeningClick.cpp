#include "Views/Menus/MenuOpeningClick.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>

void MenuOpeningClick::install()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<MenuOpeningClick*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new MenuOpeningClick(app));
}

MenuOpeningClick::MenuOpeningClick(QObject* parent) : QObject(parent)
{
}

bool MenuOpeningClick::withinOpeningClick(const QObject* menu, quint64 time) const
{
    const auto opened = m_openedBy.constFind(menu);
    if (opened == m_openedBy.cend())
        return false;
    // A time before the opening press comes from a clock that wrapped around (the X server's, after 49 days).
    const qint64 since = qint64(time) - qint64(*opened);
    return since >= 0 && since < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool MenuOpeningClick::overEntry(const QObject* menu, QPoint at)
{
    const auto* asMenu = qobject_cast<const QMenu*>(menu);
    const QAction* entry = asMenu ? asMenu->actionAt(at) : nullptr;
    return entry && !entry->isSeparator();
}

bool MenuOpeningClick::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // A menu shown while a press is handled (or after it) counts from that press.
        if (m_pressSeen && qobject_cast<QMenu*>(watched))
            m_openedBy.insert(watched, m_lastPress);
        break;
    case QEvent::Hide:
        m_openedBy.remove(watched);
        if (m_dropping == watched)
            m_dropping = nullptr;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const quint64 time = static_cast<const QMouseEvent*>(event)->timestamp();
        if (withinOpeningClick(watched, time)) {
            // The rest of this click goes too: a menu chooses the entry where a button held over it is let go.
            m_dropping = watched;
            return true;
        }
        m_lastPress = time;
        m_pressSeen = true;
        break;
    }
    case QEvent::MouseMove:
        return watched == m_dropping && static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (watched == m_dropping) {
            if (mouse->buttons() == Qt::NoButton)
                m_dropping = nullptr;
            return true;
        }
        // The release of the press that opened the menu. Over an entry it is a choice, however soon it comes: the
        // button was held while the pointer went onto the entry (the menu opens beside the pointer, never under
        // it), and the menu itself takes it only after such a move. Elsewhere it is left out while it may still be
        // the first click of a double click, so that a hand that shook a little does not close the menu.
        return withinOpeningClick(watched, mouse->timestamp()) && !overEntry(watched, mouse->position().toPoint());
    }
    default:
        break;
    }
    return false;
}
