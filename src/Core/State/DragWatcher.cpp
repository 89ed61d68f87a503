#include "Core/State/DragWatcher.h"

#include "Model/ActionPanelState.h"
#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Services/Log.h"

#include <QCoreApplication>
#include <QMouseEvent>

DragWatcher::DragWatcher(DragWatchTarget& state, Environment environment, TimeSource& time, QObject* parent)
    : QObject(parent), m_state(state), m_env(std::move(environment)), m_time(time)
{
}

DragWatcher::~DragWatcher()
{
    stop();
}

void DragWatcher::start()
{
    const PlatformServices& p = platform();
    // 1. The "showPanel" shortcut; registered once and kept when the monitors go.
    if (!m_shortcutHandler && p.globalShortcut) {
        m_shortcut = p.globalShortcut.get();
        m_shortcutHandler = connect(m_shortcut, &GlobalShortcut::activated, this, &DragWatcher::toggleControlPanel);
    }
    if (m_watching)
        return;
    m_watching = true;
    // 2, 3. The global monitors: drags and releases in other programs.
    if (p.globalInput) {
        m_input = p.globalInput.get();
        m_leftMouseDraggedMonitor =
            connect(m_input, &GlobalInputMonitor::leftMouseDragged, this, &DragWatcher::handleLeftMouseDragged);
        m_leftMouseUpMonitorGlobal =
            connect(m_input, &GlobalInputMonitor::leftMouseUp, this, &DragWatcher::handleLeftMouseUp);
        m_fileUrlAnswers =
            connect(m_input, &GlobalInputMonitor::dragOffersFileUrlsAnswered, this, &DragWatcher::dragFileUrlsAnswered);
        m_input->start();
    }
    // 4. The local monitor: left releases in this program's own windows.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_leftMouseUpMonitorLocal = true;
    }
    // 5. The end of a drag of shelved files.
    m_internalDragEndedMonitor = NotificationCenter::shared().observe(Notifications::internalDragEnded, this,
                                                                      [this](const QVariant&) { internalDragEnded(); });
    // 6. A drag that ended over the program without a drop.
    m_dragCancelledMonitor = NotificationCenter::shared().observe(Notifications::dragCancelled, this,
                                                                  [this](const QVariant&) { dragCancelled(); });
}

void DragWatcher::stop()
{
    if (!m_watching)
        return;
    m_watching = false;
    disconnect(m_leftMouseDraggedMonitor);
    disconnect(m_leftMouseUpMonitorGlobal);
    disconnect(m_fileUrlAnswers);
    disconnect(m_internalDragEndedMonitor);
    disconnect(m_dragCancelledMonitor);
    if (m_leftMouseUpMonitorLocal) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        m_leftMouseUpMonitorLocal = false;
    }
}

void DragWatcher::toggleControlPanel()
{
    if (!m_env.controlPanelVisible || !m_env.showControlPanel)
        return;
    if (m_env.controlPanelVisible())
        m_state.hideControlPanel();
    else
        m_env.showControlPanel();
}

void DragWatcher::handleLeftMouseDragged()
{
    if (!m_input)
        return;
    // 1. A new drag on the desktop: remember its count and find out once whether it carries files.
    const int count = m_input->dragChangeCount();
    if (!m_state.dragging() && count != m_state.changeCount()) {
        m_state.setChangeCount(count);
        m_awaitedAnswer = count;
        m_input->requestDragOffersFileUrls(count);
    }
    // 2. Only Control as the stored choice: a setting never stored is off.
    if (Settings::showActionPanelUsing.read() != SettingShowActionPanelUsing::control)
        return;
    // 3 to 6. Control opens the panel under the pointer, over a tab too (then it follows the pointer), and its
    // release hides a panel opened under the pointer.
    const bool control = m_input->controlHeld();
    const ActionPanelState* panel = m_state.actionPanelState();
    if (panel->panelWindowVisibleOverTab()) {
        if (control && m_env.showActionPanel)
            m_env.showActionPanel(QRectF(), std::nullopt);
    } else if (control && !panel->panelWindowVisible()) {
        if (m_env.showActionPanel)
            m_env.showActionPanel(QRectF(), std::nullopt);
    } else if (!control && panel->panelWindowVisible()) {
        if (m_env.hideActionPanel)
            m_env.hideActionPanel();
    }
}

void DragWatcher::dragFileUrlsAnswered(int changeCount, bool offersFileUrls)
{
    // Only the answer the current drag still awaits counts: one about an older drag, or one that arrives after the
    // button went up, changes nothing.
    if (m_awaitedAnswer != changeCount)
        return;
    m_awaitedAnswer.reset();
    if (offersFileUrls && changeCount == m_state.changeCount())
        m_state.setDragging(true);
}

void DragWatcher::handleLeftMouseUp()
{
    scheduleMouseUpActions(false);
}

void DragWatcher::handleLocalLeftMouseUp()
{
    scheduleMouseUpActions(true);
}

void DragWatcher::scheduleMouseUpActions(bool local)
{
    m_awaitedAnswer.reset();
    if (m_state.dragging())
        afterMouseUpDelay([this] { m_state.setDragging(false); });
    const ActionPanelState* panel = m_state.actionPanelState();
    if (!panel->panelWindowVisible() && !panel->panelWindowVisibleOverTab())
        return;
    afterMouseUpDelay([this, local] {
        if (m_env.hideActionPanel)
            m_env.hideActionPanel();
        if (!local)
            return;
        if (m_env.closeDirectoryMenu)
            m_env.closeDirectoryMenu();
        if (m_env.releaseDirectoryMenu)
            m_env.releaseDirectoryMenu();
    });
}

void DragWatcher::afterMouseUpDelay(std::function<void()> action)
{
    // A timer is never dropped from inside an action, its own callback among them.
    if (m_firing == 0)
        std::erase_if(m_mouseUpTimers, [](const std::unique_ptr<Timer>& t) { return !t->isActive(); });
    std::unique_ptr<Timer> timer = m_time.makeTimer();
    timer->start(mouseUpDelayMs, false, [this, action = std::move(action)] {
        ++m_firing;
        action();
        --m_firing;
    });
    m_mouseUpTimers.push_back(std::move(timer));
}

void DragWatcher::internalDragEnded()
{
    quill::log::write(GlintrowLogLevel::Debug, QString(),
                      QStringLiteral("internal drag ended notification received in AppState"), "Model/AppState",
                      QStringLiteral("startObserver()"), __LINE__);
    m_awaitedAnswer.reset();
    if (m_state.dragging())
        m_state.setDragging(false);
}

void DragWatcher::dragCancelled()
{
    // The drag is over although the button may still be held (Escape ends it): the subfolder menus it opened go at
    // once, as after a drop.
    m_awaitedAnswer.reset();
    if (m_state.dragging())
        m_state.setDragging(false);
    if (m_env.closeDirectoryMenu)
        m_env.closeDirectoryMenu();
    if (m_env.releaseDirectoryMenu)
        m_env.releaseDirectoryMenu();
}

bool DragWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Each release reaches one window first: seen there once, then passed on unchanged.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        handleLocalLeftMouseUp();
    return false;
}
