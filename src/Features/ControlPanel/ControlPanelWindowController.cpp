/*
 * Builds the control panel's window around its content, restores or centres it, and passes its
 * activation and size changes on to AppState. The window's own signals are connected only after
 * the first placement, so that placement reports nothing. show() settles size and place first,
 * then undoes minimising, and last maps, raises and activates the window.
 */
#include "Features/ControlPanel/ControlPanelWindowController.h"

#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Model/Settings.h"
#include "Platform/DefaultsStore.h"
#include "Platform/PlatformServices.h"
#include "Root/AppState.h"
#include "Services/Log.h"
#include "Views/Panel/PanelChrome.h"
#include "Views/Shared/ActivatingBackgroundView.h"
#include "Views/Shared/WindowFrameAutosave.h"
#include "Views/Shared/WindowPlacement.h"

#include <QLayout>
#include <QWindow>

namespace {
void logCallback(const char* function, const QString& message)
{
    QLOG_AT(GlintrowLogLevel::Debug, QString(), QString::fromLatin1(function), message);
}
} // namespace

ControlPanelWindowController::ControlPanelWindowController(const Content& content, int width, int height,
                                                           AppState* state)
    : ControlPanelWindowController(content, width, height, state, sharedDefaults())
{
}

ControlPanelWindowController::ControlPanelWindowController(const Content& content, int width, int height,
                                                           AppState* state, DefaultsStore& store)
    : m_state(state)
{
    m_window = std::make_unique<ControlPanelWindow>(QSize(width, height), content ? content() : nullptr);
    ActivatingBackgroundView* background = m_window->backgroundView();
    const auto& hints = platform().windowHints;
    background->setCompositing(hints && hints->isCompositing());
    // The window is also the connection's context object, so the connection ends with it and the
    // captured pointer is not used afterwards.
    QObject::connect(background, &ActivatingBackgroundView::activated, m_window.get(), [window = m_window.get()] {
        window->raise();
        window->activateWindow();
    });
    m_autosave = new WindowFrameAutosave(m_window.get(), frameName, store);
    // The content's size limits apply before the first placement.
    m_window->fitToContent();
    if (!m_autosave->restore())
        centreOnOwnScreen(m_window.get());

    connect(m_window.get(), &ControlPanelWindow::activeChanged, this,
            &ControlPanelWindowController::windowActiveChanged);
    connect(m_window.get(), &ControlPanelWindow::resized, this, &ControlPanelWindowController::windowResized);
}

ControlPanelWindowController::~ControlPanelWindowController()
{
    // The window is about to be destroyed, so the key flag is cleared here instead of waiting for
    // a deactivation signal. m_state is a plain pointer: a non-null state has to outlive this
    // controller.
    if (m_state && m_window && m_window->isActiveWindow())
        m_state->setControlPanelIsKey(false);
}

ActivatingBackgroundView* ControlPanelWindowController::visualEffect() const
{
    return m_window ? m_window->backgroundView() : nullptr;
}

void ControlPanelWindowController::show()
{
    if (!m_window)
        return;
    m_window->fitToContent();
    // The saved frame goes first, so that centring, when the setting asks for it, has the last
    // word on the place.
    m_autosave->restore();
    if (Settings::showAtScreenCenter.read())
        centreOnOwnScreen(m_window.get());
    // Only the minimised bit is removed; other state bits, such as maximised, are kept.
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    // Unmapped behind our back (another desktop, a window manager's hide): map it again.
    if (m_window->isVisible() && m_window->windowHandle() && !m_window->windowHandle()->isExposed())
        m_window->hide();
    // show() has no effect on a window Qt already counts as visible, which is why the unexposed
    // case is hidden first.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ControlPanelWindowController::hide()
{
    if (m_window)
        m_window->hide();
}

void ControlPanelWindowController::setOpaque(bool opaque)
{
    if (ActivatingBackgroundView* background = visualEffect())
        background->setOpaque(opaque);
}

void ControlPanelWindowController::setFloating(bool floating)
{
    if (m_window)
        m_window->setFloating(floating);
}

QSizeF ControlPanelWindowController::panelSizeOfWindow(const QSize& windowSize, bool showToolbar)
{
    // The width passes through and only the height loses the chrome: with an extra height of 40, a
    // 300 by 500 window leaves a 300 by 460 panel.
    return QSizeF(windowSize.width(), windowSize.height() - PanelChrome::controlPanelExtraHeight(showToolbar));
}

void ControlPanelWindowController::windowActiveChanged(bool active)
{
    // __func__ is taken here and not inside logCallback(), so the log names the calling slot.
    logCallback(__func__, active ? QStringLiteral("windowDidBecomeKey") : QStringLiteral("windowDidResignKey"));
    if (m_state)
        m_state->setControlPanelIsKey(active);
}

void ControlPanelWindowController::windowResized(const QSize& size)
{
    // A hidden window's resizes are dropped, so restoring a frame before the window is mapped
    // starts no recalculation.
    if (!m_window->isVisible())
        return;
    logCallback(__func__, QStringLiteral("windowDidResize"));
    // The toolbar flag is read at the moment of the resize, so the height is reckoned with the
    // toolbar as it is now.
    if (m_state)
        m_state->recalculatePanelSizes(panelSizeOfWindow(size, m_state->controlPanelState()->showToolbar()));
}
