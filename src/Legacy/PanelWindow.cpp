/*
 * Holds at most one directory panel cascade for a window and reports the window's closing and
 * resizing. A cascade ends through closeSubPanel, whether another folder is asked for, activation
 * is lost or the window is destroyed.
 */
#include "Legacy/PanelWindow.h"

#include "Legacy/DirectoryPanel.h"

#include <QEvent>

PanelWindow::PanelWindow(DirectoryPanelEnvironment env, Qt::WindowFlags flags, QWidget* parent)
    : QWidget(parent, flags), m_env(std::move(env))
{
    setObjectName(QStringLiteral("PanelWindow"));
}

PanelWindow::~PanelWindow()
{
    closeSubPanel();
}

void PanelWindow::openSubPanel(FolderTilePtr folderTile, const QUrl& url, std::function<void()> onClose,
                               const QRectF& anchor)
{
    if (m_subPanel) {
        if (m_subPanel->url() == url)
            return;
        closeSubPanel();
    }
    activateWindow();
    auto* panel = new DirectoryPanel(std::move(folderTile), url, anchor, m_env);
    panel->showPanel();
    // The panel is the connection's context, so the closure goes away with it.
    if (onClose)
        connect(panel, &DirectoryPanel::panelWillClose, panel, std::move(onClose));
    m_subPanel = panel;
}

DirectoryPanel* PanelWindow::subPanel() const
{
    return m_subPanel.data();
}

void PanelWindow::closeSubPanel()
{
    if (DirectoryPanel* panel = m_subPanel.data()) {
        // Forgotten before it is closed, so a nested call during closePanel finds nothing to
        // close. Deletion waits for the event loop, since the call may come from the panel's own
        // event.
        m_subPanel.clear();
        panel->closePanel();
        panel->deleteLater();
    }
}

bool PanelWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Close:
        // A refused close leaves the window open and is not reported.
        if (event->isAccepted())
            Q_EMIT windowWillClose();
        break;
    case QEvent::Resize:
        Q_EMIT windowDidResize(frameGeometry().size());
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            closeSubPanel();
        break;
    default:
        break;
    }
    return handled;
}
