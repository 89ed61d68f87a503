#include "Features/ControlPanel/ControlPanelWindow.h"

#include "Views/Shared/ActivatingBackgroundView.h"
#include "Views/Shared/WindowPlacement.h"

#include <QCloseEvent>
#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

ControlPanelWindow::ControlPanelWindow(const QSize& size, QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_background(new ActivatingBackgroundView(this)),
      m_content(content)
{
    setObjectName(QStringLiteral("ControlPanelWindow"));
    setWindowTitle(QStringLiteral("Quillmarsh"));
    // Alpha can only be chosen before the window exists (the background takes it away when no compositor runs);
    // opacity is switched by painting from then on.
    setAttribute(Qt::WA_TranslucentBackground);
    m_background->setResizable(true);

    m_background->fillWindow(this);
    if (m_content)
        m_background->layout()->addWidget(m_content);
    resize(size);
}

void ControlPanelWindow::fitToContent()
{
    m_background->fitWindow();
}

void ControlPanelWindow::setFloating(bool floating)
{
    if (floating == isFloating())
        return;
    const bool wasVisible = isVisible();
    const QPoint at = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    // Changing the flags of a shown window hides it.
    if (wasVisible) {
        move(at);
        show();
    }
}

bool ControlPanelWindow::isFloating() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void ControlPanelWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        Q_EMIT activeChanged(isActiveWindow());
    QWidget::changeEvent(event);
}

void ControlPanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A panel that grows (more tiles, a longer column, the toolbar back) moves to stay whole on its screen, where More
    // and the set buttons can be reached; it never shrinks below its content for it. The move waits for the resize to
    // end: the resize puts the window back at the place it began with once its event is handled.
    const QSize before = event->oldSize();
    if (isVisible() && before.isValid() && (width() > before.width() || height() > before.height()))
        QMetaObject::invokeMethod(
            this, [this] { keepOnScreen(this); }, Qt::QueuedConnection);
    Q_EMIT resized(size());
}

void ControlPanelWindow::closeEvent(QCloseEvent* event)
{
    Q_EMIT willClose();
    QWidget::closeEvent(event);
}
