#include "Legacy/PanelWindow.h"

#include "Legacy/DirectoryPanel.h"

#include <QCloseEvent>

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
    panel->panelWillClose = std::move(onClose);
    m_subPanel = panel;
}

DirectoryPanel* PanelWindow::subPanel() const
{
    return m_subPanel.data();
}

void PanelWindow::closeSubPanel()
{
    if (DirectoryPanel* panel = m_subPanel.data()) {
        m_subPanel.clear();
        panel->closePanel();
        panel->deleteLater();
    }
}

void PanelWindow::closeEvent(QCloseEvent* event)
{
    if (windowWillClose)
        windowWillClose();
    QWidget::closeEvent(event);
}

void PanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (windowDidResize)
        windowDidResize(frameGeometry().size());
}

void PanelWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        closeSubPanel();
}
