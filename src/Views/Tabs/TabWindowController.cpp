/*
 * Builds one tab for each side edge and keeps both in step with the stored position settings. A
 * reload notification and a switch of desktop both end in updateTabs(), which reads the settings
 * afresh. In the other direction, the tabs share one callback that looks up the controller's
 * current opener at the moment of the call.
 */
#include "Views/Tabs/TabWindowController.h"

#include "Model/Settings.h"
#include "Platform/GlobalInput.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Services/ScreenService.h"
#include "Views/Shared/ColorScheme.h"

#include <QCursor>

// Held by a plain static pointer, so no destructor runs for it at program exit.
TabWindowController& TabWindowController::shared()
{
    // The tabs sit at the desktop's outer edges.
    static TabWindowController* controller = new TabWindowController(
        [](Area area) {
            const auto& input = platform().globalInput;
            return ScreenService::outerScreenFrame(area, input ? input->pointerPosition() : QCursor::pos());
        },
        platform().globalInput.get());
    return *controller;
}

bool TabWindowController::available()
{
    return platform().globalInput && !platform().waylandSession;
}

TabWindowController::TabWindowController(TabWindow::ScreenFrame screenFrame, GlobalInputMonitor* input, QObject* parent)
    : QObject(parent)
{
    ColorScheme::applyStored();
    // Until setActionPanelOpener() has been called, m_opener is empty and a request from a tab
    // does nothing. A later change of opener reaches both tabs, since only `this` is captured.
    auto opener = [this](const QRectF& frame, Area area) {
        if (m_opener)
            m_opener(frame, area);
    };
    m_tabWindowLeft = new TabWindow(Area::left, screenFrame, opener, input);
    m_tabWindowRight = new TabWindow(Area::right, screenFrame, opener, input);
    registerObservers();
}

TabWindowController::~TabWindowController()
{
    disconnect(m_windowReloadObserver);
    disconnect(m_activeSpaceDidChangeObserver);
    // The tabs get no parent here, so they are deleted by hand. A tab destroyed earlier has left
    // its QPointer null, and deleting null does nothing.
    delete m_tabWindowLeft;
    delete m_tabWindowRight;
}

void TabWindowController::registerObservers()
{
    m_windowReloadObserver = NotificationCenter::shared().observe(Notifications::windowReload, this,
                                                                  [this](const QVariant&) { updateTabs(); });
    if (const auto& hints = platform().windowHints)
        m_activeSpaceDidChangeObserver =
            connect(hints.get(), &WindowHints::currentDesktopChanged, this, &TabWindowController::desktopChanged);
}

void TabWindowController::desktopChanged()
{
    // Shown again, the tabs come up on the desktop now in front.
    if (m_tabWindowLeft)
        m_tabWindowLeft->close();
    if (m_tabWindowRight)
        m_tabWindowRight->close();
    updateTabs();
}

void TabWindowController::updateTabs()
{
    const struct {
        TabWindow* tab;
        SettingPosition position;
    } sides[] = {{m_tabWindowLeft, Settings::positionLeft.read()}, {m_tabWindowRight, Settings::positionRight.read()}};
    for (const auto& side : sides) {
        if (!side.tab)
            continue;
        if (side.position != SettingPosition::none)
            side.tab->show();
        else
            side.tab->close();
        // Runs for `none` too, so the tab's stored placement follows the setting even while it is
        // closed.
        side.tab->position(side.position);
    }
}
