/*
 * Keeps one root menu for the process and decides which listing may become it. open() numbers each
 * request and builds a hidden menu; when its rows arrive, the menu is shown and passed to hold(),
 * which retires the one before. close() and release() are separate steps: the first makes pending
 * requests stale and closes the window, the second gives up the object.
 */
#include "Features/SubfolderMenu/DirectoryMenuRoot.h"

#include "Services/Logger.h"

#include <QScreen>

namespace {

void discard(DirectoryMenu* menu)
{
    menu->close();
    menu->deleteLater();
}

} // namespace

DirectoryMenuRoot& DirectoryMenuRoot::shared()
{
    static DirectoryMenuRoot root;
    return root;
}

void DirectoryMenuRoot::open(const QUrl& root, const QRectF& anchorInScreen, QScreen* sourceScreen,
                             DirectoryMenu::SelectHandler select, DirectoryMenu::DropHandler drop,
                             const DirectoryMenuEnvironment& environment)
{
    const quint64 request = m_requests.next();
    // The old menu only closes here and stays held; hold() deletes it once the outcome of the new
    // request is known.
    if (m_menu)
        m_menu->close();
    Logger::log(QStringLiteral("Building menu for root directory: ") + root.toLocalFile());
    auto* pending =
        new DirectoryMenu(environment.makeProvider(), std::move(select), std::move(drop), anchorInScreen, environment);
    // Both guards become null if their object goes away during the listing, as a screen does when
    // it is unplugged.
    QPointer<DirectoryMenu> guard(pending);
    QPointer<QScreen> screen(sourceScreen);
    pending->load(
        root,
        [this, guard, screen, request, root, anchorInScreen](DirectoryMenu::LoadOutcome outcome) {
            DirectoryMenu* menu = guard;
            if (!menu)
                return;
            // This menu was never held, so nobody else would delete it when a later request has
            // overtaken it.
            if (!m_requests.isCurrent(request)) {
                discard(menu);
                return;
            }
            switch (outcome) {
            case DirectoryMenu::LoadOutcome::accessDenied:
                discard(menu);
                return;
            // Besides the new menu, the closed old one is let go, so menu() returns null
            // afterwards. Refused access above leaves it held.
            case DirectoryMenu::LoadOutcome::nothingToShow:
                discard(menu);
                hold(nullptr);
                return;
            case DirectoryMenu::LoadOutcome::rows:
                break;
            }
            menu->sizeAndPositionPanel(screen);
            Logger::log(QStringLiteral("Showing directory menu for %1 as root ? true, at %2")
                            .arg(root.toLocalFile(), DirectoryMenu::describe(anchorInScreen)));
            menu->showPanel();
            menu->startMousePositionObserver();
            hold(menu);
        },
        [root] {
            Logger::log(QStringLiteral("Access granted for %1. Building directory menu.").arg(root.toLocalFile()));
        });
}

// The comparison lets the held menu be passed again without closing it. Otherwise the old menu is
// closed and deleted later, as it may be handling an event right now.
void DirectoryMenuRoot::hold(DirectoryMenu* menu)
{
    if (m_menu && m_menu != menu) {
        m_menu->close();
        m_menu->deleteLater();
    }
    m_menu = menu;
}

void DirectoryMenuRoot::close()
{
    Logger::log(QStringLiteral("Is directoryMenu nil? ") + (m_menu ? QStringLiteral("false") : QStringLiteral("true")));
    // Done even when no menu is held, since a first listing may still be under way.
    m_requests.invalidate();
    if (m_menu)
        m_menu->close();
}

// Requests are not invalidated here, so a listing still under way could open a menu unless close()
// ran before.
void DirectoryMenuRoot::release()
{
    hold(nullptr);
}

void closeDirectoryMenu()
{
    DirectoryMenuRoot::shared().close();
}

void releaseDirectoryMenu()
{
    DirectoryMenuRoot::shared().release();
}
