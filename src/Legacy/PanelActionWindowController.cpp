/*
 * Follows the mouse across the desktop and shows or closes the action panel as a file drag runs.
 * Each drag event restarts the release timer; a new drag is first asked whether it carries files,
 * and only a positive answer sets the dragging state that lets Control show the panel. The
 * visibility flags live in the shared ActionPanelState, and show() relies on them to refuse a
 * second opening, so each way of closing has to clear them. Directory panels opened from the
 * window hang on PanelWindow, and hovering over one keeps the action panel open.
 */
#include "Legacy/PanelActionWindowController.h"

#include "Core/Interaction/Containment.h"
#include "Legacy/DirectoryPanel.h"
#include "Legacy/PanelWindow.h"
#include "Model/ActionPanelState.h"
#include "Model/Settings.h"
#include "Platform/GlobalInput.h"
#include "Platform/NotificationCenter.h"
#include "Root/AppState.h"
#include "Views/Panel/PanelActionView.h"
#include "Views/Shared/WindowFrameAutosave.h"
#include "Views/Shared/WindowPlacement.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>

PanelActionWindowController::PanelActionWindowController(AppState* appState, GlobalInputMonitor* input,
                                                         TileGridFactory makeGrid, DirectoryPanelEnvironment env,
                                                         QObject* parent)
    : QObject(parent), m_appState(appState), m_input(input), m_makeGrid(std::move(makeGrid)), m_env(std::move(env))
{
    // The count at the start is the baseline, so a drag made before this object existed is not
    // taken for a new one.
    m_changeCount = m_input ? m_input->dragChangeCount() : 0;
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(releaseCheckMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &PanelActionWindowController::releaseCheck);
    m_panelWindow = makePanelWindow();
    registerObservers();
}

PanelActionWindowController::~PanelActionWindowController()
{
    // The monitors go first, so that no input event or notice reaches a half-destroyed controller.
    // The window has no parent and is deleted here; its closing signal is cut beforehand to keep
    // the handler from running during the teardown.
    for (const QMetaObject::Connection& c : std::as_const(m_monitors))
        disconnect(c);
    if (m_panelWindow) {
        disconnect(m_panelWindow, &PanelWindow::windowWillClose, this, nullptr);
        m_panelWindow->closeSubPanel();
        delete m_panelWindow.data();
    }
}

PanelWindow* PanelActionWindowController::makePanelWindow(const QString& frameName)
{
    auto* window = new PanelWindow(m_env, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(frameName.isEmpty() ? QStringLiteral("PanelActionWindow") : frameName);
    window->resize(windowSide, windowSide);
    // Size and centre come before the restore below, so they only serve as the starting frame when
    // a kept one replaces them.
    centreOnPrimaryScreen(window);
    window->setSizeIncrement(resizeStep, resizeStep);
    // A named window keeps its frame in the settings: the one kept is taken back at once, and every move or resize
    // is kept from then on.
    if (!frameName.isEmpty())
        (new WindowFrameAutosave(window, frameName, sharedDefaults()))->restore();
    window->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PanelActionView(m_appState, m_makeGrid, window));
    // Clears the flags for a close that did not come through close() too; otherwise show() would
    // take the panel for visible and refuse to open it.
    connect(window, &PanelWindow::windowWillClose, this, [this] {
        if (!m_appState)
            return;
        ActionPanelState* state = m_appState->actionPanelState();
        state->setPanelWindowVisible(false);
        state->setPanelWindowVisibleOverTab(false);
        if (const auto& willClose = state->panelWindowWillClose())
            willClose();
    });
    return window;
}

void PanelActionWindowController::registerObservers()
{
    if (m_input) {
        m_monitors << connect(m_input, &GlobalInputMonitor::leftMouseDragged, this,
                              &PanelActionWindowController::handleLeftMouseDragged);
        m_monitors << connect(m_input, &GlobalInputMonitor::dragOffersFileUrlsAnswered, this,
                              [this](int count, bool offersFiles) {
                                  // The answer carries the count it was asked for, and a late one
                                  // is dropped: if 7 was asked and a new drag has since stored 8,
                                  // the answer for 7 changes nothing.
                                  if (offersFiles && count == m_changeCount && m_appState)
                                      m_appState->setDragging(true);
                              });
        m_monitors << connect(m_input, &GlobalInputMonitor::leftMouseUp, this,
                              &PanelActionWindowController::handleLeftMouseUp);
        m_monitors << connect(m_input, &GlobalInputMonitor::leftMouseDown, this,
                              &PanelActionWindowController::handleLeftMouseDown);
    }
    m_onLeftMouseUp = [this] {
        // With the pointer over a directory panel the window stays, so that the cascade is still
        // there to receive the drop.
        if (m_panelWindow && !subPanelHovering()) {
            close();
            if (m_appState)
                m_appState->actionPanelState()->setPanelWindowVisible(false);
        }
        m_releaseTimer.stop();
    };
    NotificationCenter& center = NotificationCenter::shared();
    m_monitors << center.observe(Notifications::panelClose, this, [this](const QVariant&) { closeSubPanel(); });
    m_monitors << center.observe(Notifications::panelCloseChildren, this, [this](const QVariant&) { closeSubPanel(); });
}

QPointF PanelActionWindowController::pointer() const
{
    return m_input ? QPointF(m_input->pointerPosition()) : QPointF();
}

bool PanelActionWindowController::subPanelHovering() const
{
    return m_panelWindow && m_panelWindow->subPanel() && m_panelWindow->subPanel()->isHovering();
}

void PanelActionWindowController::closeSubPanel()
{
    if (m_panelWindow)
        m_panelWindow->closeSubPanel();
}

void PanelActionWindowController::handleLeftMouseDragged()
{
    // Starting a running QTimer begins its interval anew, so the check fires only after 800 ms
    // without a drag event.
    m_releaseTimer.start();
    if (!m_appState || !m_input)
        return;
    // A drag that started since the last one seen: find out once whether it carries files.
    if (!m_appState->dragging()) {
        const int count = m_input->dragChangeCount();
        if (count != m_changeCount) {
            // Stored before the request, so later events of the same drag ask no second time and
            // the answer finds a matching count.
            m_changeCount = count;
            m_input->requestDragOffersFileUrls(count);
        }
    }
    if (!m_appState->dragging() || Settings::showActionPanelUsing.read() != SettingShowActionPanelUsing::control)
        return;
    const bool control = m_input->controlHeld();
    const ActionPanelState* state = m_appState->actionPanelState();
    // A panel shown by position rather than at the pointer ignores a missing Control. With Control
    // held it moves to the pointer: close() has to come first, since show() returns early while
    // the visible flag is set.
    if (state->panelWindowVisibleOverTab()) {
        if (control) {
            close();
            show(true);
        }
    } else if (control && !state->panelWindowVisible()) {
        show(true);
    } else if (!control && state->panelWindowVisible()) {
        close();
    }
}

void PanelActionWindowController::releaseCheck()
{
    // The pointer may rest in the window or in a directory panel beside it; only when it is in
    // neither does the panel close.
    if (m_panelWindow && !platformContains(QRectF(m_panelWindow->frameGeometry()), pointer()) && !subPanelHovering())
        close();
}

void PanelActionWindowController::handleLeftMouseUp()
{
    if (m_appState && m_appState->dragging()) {
        // Cleared before anything closes, so the next drag has to be recognised as carrying files
        // again.
        m_appState->setDragging(false);
        if (m_panelWindow && !subPanelHovering())
            closeSubPanel();
    }
    if (m_onLeftMouseUp)
        m_onLeftMouseUp();
}

void PanelActionWindowController::handleLeftMouseDown()
{
    closeSubPanel();
}

void PanelActionWindowController::show(bool atPointer, std::optional<QRectF> rect)
{
    if (!m_appState || m_appState->actionPanelState()->panelWindowVisible())
        return;
    markPanelVisible(atPointer);
    if (m_panelWindow) {
        // Half the window's size is taken off to centre it: a pointer at (1000, 600) and an 800 by
        // 800 window give a corner at (600, 200).
        if (atPointer)
            m_panelWindow->move((pointer() - QPointF(m_panelWindow->width(), m_panelWindow->height()) / 2).toPoint());
        else if (rect)
            m_panelWindow->move(rect->topLeft().toPoint());
    }
    presentPanel();
}

void PanelActionWindowController::markPanelVisible(bool atPointer)
{
    ActionPanelState* state = m_appState->actionPanelState();
    // The second flag records that the panel was not placed at the pointer, which
    // handleLeftMouseDragged treats differently.
    if (!atPointer)
        state->setPanelWindowVisibleOverTab(true);
    state->setPanelWindowVisible(true);
}

void PanelActionWindowController::presentPanel()
{
    if (!m_panelWindow)
        return;
    // Made transparent before it is shown, so that the window does not flash at full opacity ahead
    // of the fade.
    m_panelWindow->setWindowOpacity(0.0);
    m_panelWindow->show();
    m_panelWindow->raise();
    m_panelWindow->activateWindow();
    // Two fades would both drive the opacity. A finished one deletes itself, and the QPointer then
    // reads null.
    if (m_fade)
        m_fade->stop();
    m_fade = new QPropertyAnimation(m_panelWindow, "windowOpacity", m_panelWindow);
    m_fade->setDuration(fadeInMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PanelActionWindowController::close()
{
    if (m_panelWindow) {
        m_panelWindow->closeSubPanel();
        m_panelWindow->close();
    }
    // Cleared here as well as in the window's closing handler, so the flags end up false even when
    // there is no window.
    if (m_appState) {
        ActionPanelState* state = m_appState->actionPanelState();
        state->setPanelWindowVisible(false);
        state->setPanelWindowVisibleOverTab(false);
    }
}
