/*
 * Tells a click, a long press and a resting drag apart with two clocks: a single-shot timer for
 * presses and a hover clock for drags. The long press and the resting drag both end in
 * openSubDirWindow(), which calls the opener the view installed on its controller. The closure
 * passed along lowers the shown flag when the panel closes.
 */
#include "Legacy/SubDirectoryIndicator.h"

#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/FolderReveal.h"
#include "Legacy/EarlierSubfolderListing.h"
#include "Legacy/PanelWindow.h"
#include "Model/Settings.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"

#include <QPointer>

// env.time is dereferenced here and must not be null; an empty env.modifiers falls back to the
// live keyboard.
SubDirectoryIndicatorController::SubDirectoryIndicatorController(FolderTilePtr folderTile, QUrl toPath,
                                                                 const DirectoryPanelEnvironment& env, QObject* parent)
    : QObject(parent), m_drop(std::move(folderTile), std::move(toPath), env.appState),
      m_modifiers(env.modifiers ? env.modifiers : liveKeyboardModifiers), m_dragClock(*env.time)
{
    m_longPressTimer.setSingleShot(true);
    m_longPressTimer.setInterval(longPressDurationMs);
    connect(&m_longPressTimer, &QTimer::timeout, this, &SubDirectoryIndicatorController::handleLongPress);
    // A pointer at rest may send no move events, so each tick replays the update with the last
    // known moveAllowed.
    connect(&m_dragClock, &HoverClock::restTick, this, [this] { dragUpdated(m_moveAllowed); });
}

void SubDirectoryIndicatorController::pressed()
{
    m_longPressTimer.start();
    setIsActivating(true);
}

void SubDirectoryIndicatorController::handleLongPress()
{
    // Also covers a direct call while the timer still runs: the release that follows then no
    // longer counts as a click.
    m_longPressTimer.stop();
    setIsActivating(false);
    openSubDirWindow();
}

void SubDirectoryIndicatorController::released()
{
    // A release before the long press fired is a click.
    if (m_longPressTimer.isActive())
        revealFolder(m_drop.url());
    // Must come after the test above, which reads the running timer: a release at 400 ms reveals
    // the folder, one at 1500 ms only ends the activation.
    m_longPressTimer.stop();
    setIsActivating(false);
}

DragOperation SubDirectoryIndicatorController::currentOperation() const
{
    // Reads the modifiers afresh, so pressing Alt in mid-drag changes the next answer.
    return dropOperation(m_modifiers().testFlag(Qt::AltModifier), m_moveAllowed);
}

DragOperation SubDirectoryIndicatorController::dragEntered(bool moveAllowed)
{
    m_moveAllowed = moveAllowed;
    Logger::log(QStringLiteral("SubDropView: dragging entered ") + m_drop.name());
    setIsActivating(true);
    m_mouseDraggingWindowShown = false;
    m_dragClock.start();
    return currentOperation();
}

DragOperation SubDirectoryIndicatorController::dragUpdated(bool moveAllowed)
{
    m_moveAllowed = moveAllowed;
    if (m_dragClock.passed(dragOpenDelay) && !m_mouseDraggingWindowShown && Settings::showSubdirectories.read()) {
        bool hasSubfolders = false;
        // The result goes into a local by reference, so this relies on access() running the
        // closure before it returns. If the closure does not run, the folder counts as having no
        // subfolders.
        Sandbox::shared().access(
            m_drop.url(), [&](const SandboxAccessResult&) { hasSubfolders = folderHasSubfolders(m_drop.url()); });
        if (hasSubfolders) {
            // Set only once subfolders are found, so a folder without any is looked at again on
            // later updates.
            m_mouseDraggingWindowShown = true;
            setSubDirWindowShown(true);
            openSubDirWindow();
        }
    }
    return currentOperation();
}

void SubDirectoryIndicatorController::dragExited()
{
    Logger::log(QStringLiteral("SubDropView: dragging exited ") + m_drop.name());
    // Lets the next entry open a panel again; one already open is not closed here.
    m_mouseDraggingWindowShown = false;
    m_dragClock.stop();
    setIsActivating(false);
}

bool SubDirectoryIndicatorController::dropped(const DragOffer& drag)
{
    Logger::log(QStringLiteral("SubDropView: performDragOperation ") + m_drop.name());
    m_mouseDraggingWindowShown = false;
    m_dragClock.stop();
    m_longPressTimer.stop();
    setIsActivating(false);
    return m_drop.dropFiles(DropPayload::read(drag, m_modifiers));
}

void SubDirectoryIndicatorController::openSubDirWindow()
{
    if (m_openPanel)
        m_openPanel([self = QPointer<SubDirectoryIndicatorController>(this)] {
            if (self)
                self->setSubDirWindowShown(false);
        });
}

void SubDirectoryIndicatorController::setIsActivating(bool on)
{
    m_isActivating = on;
    Q_EMIT isActivatingChanged(on);
}

void SubDirectoryIndicatorController::setSubDirWindowShown(bool on)
{
    m_subDirWindowShown = on;
    Q_EMIT subDirWindowShownChanged(on);
}

SubDirectoryIndicatorView::SubDirectoryIndicatorView(FolderTilePtr folderTile, const QUrl& toPath,
                                                     const DirectoryPanelEnvironment& env, QWidget* parent)
    : FileDroppableView(parent), m_controller(new SubDirectoryIndicatorController(folderTile, toPath, env, this))
{
    setObjectName(QStringLiteral("SubDirectoryIndicatorView"));
    setDecisions(m_controller);
    m_controller->setPanelOpener([this, folderTile](std::function<void()> onClose) {
        auto* panelWindow = qobject_cast<PanelWindow*>(window());
        if (!panelWindow || panelWindow == static_cast<QWidget*>(this))
            return;
        // Global coordinates, since the panel is placed outside this widget's own space.
        const QRectF anchor(QRectF(mapToGlobal(QPoint(0, 0)), QSizeF(size())));
        panelWindow->openSubPanel(folderTile, m_controller->toPath(), std::move(onClose), anchor);
    });
}
