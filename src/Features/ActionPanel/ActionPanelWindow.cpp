/*
 * Sets up a frameless top-level window whose background view hosts a single content widget, given
 * at construction or later, and reports each resize as a signal.
 */
#include "Features/ActionPanel/ActionPanelWindow.h"

#include "Views/Shared/ActivatingBackgroundView.h"

#include <QVBoxLayout>

ActionPanelWindow::ActionPanelWindow(const QSize& size, QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_background(new ActivatingBackgroundView(this))
{
    setObjectName(QStringLiteral("ActionPanelWindow"));
    setWindowTitle(QStringLiteral("Quillmarsh Action Panel"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps show() itself from activating the window, in addition to the flag that refuses focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    m_background->fillWindow(this);
    setContent(content);
    resize(size);
}

void ActionPanelWindow::setContent(QWidget* content)
{
    // The first content stays: a null or a second widget is ignored and not taken over.
    if (!content || m_content)
        return;
    m_content = content;
    m_background->layout()->addWidget(m_content);
}

void ActionPanelWindow::fitToContent()
{
    m_background->fitWindow();
}

void ActionPanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized(size());
}
