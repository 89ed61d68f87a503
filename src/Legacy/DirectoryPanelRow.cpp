/*
 * Turns pointer, press and drag events on a folder row into highlight changes, requests for the
 * next panel and file transfers. The widget forwards enter and leave events itself, while presses
 * and drags reach the controller through FileDroppableView. The controller answers with signals,
 * and highlightChanged makes the widget repaint from the current opacity. A pointer asks for the
 * next panel at once, a drag only after the clock started in dragEntered reaches its delay.
 */
#include "Legacy/DirectoryPanelRow.h"

#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/FolderReveal.h"
#include "Legacy/SFSymbolView.h"
#include "Platform/NotificationCenter.h"
#include "Services/Logger.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

DirectoryPanelRowController::DirectoryPanelRowController(FolderTilePtr folderTile, QUrl url, bool hasSubfolders,
                                                         const DirectoryPanelEnvironment& env, QObject* parent)
    : QObject(parent), m_drop(std::move(folderTile), std::move(url), env.appState), m_hasSubfolders(hasSubfolders),
      m_modifiers(env.modifiers ? env.modifiers : liveKeyboardModifiers), m_dragClock(*env.time)
{
    // A drag held still may bring no further updates, so each rest tick repeats the last one with
    // the stored move permission; without this the delay could pass unnoticed.
    connect(&m_dragClock, &HoverClock::restTick, this, [this] { dragUpdated(m_moveAllowed); });
}

void DirectoryPanelRowController::pointerEntered()
{
    setHighlight(hoverHighlight);
    if (m_hasSubfolders)
        Q_EMIT openNext();
}

void DirectoryPanelRowController::pointerLeft()
{
    setHighlight(0.0);
}

void DirectoryPanelRowController::pressed()
{
    setHighlight(pressHighlight);
    revealFolder(m_drop.url());
    NotificationCenter::shared().post(Notifications::panelCloseChildren);
}

void DirectoryPanelRowController::released()
{
    setHighlight(hoverHighlight);
}

DragOperation DirectoryPanelRowController::currentOperation() const
{
    return dropOperation(m_modifiers().testFlag(Qt::AltModifier), m_moveAllowed);
}

DragOperation DirectoryPanelRowController::dragEntered(bool moveAllowed)
{
    m_moveAllowed = moveAllowed;
    setHighlight(hoverHighlight);
    // Without subfolders there is no next panel, so the clock never starts and the row only
    // highlights.
    if (m_hasSubfolders)
        m_dragClock.start();
    return currentOperation();
}

DragOperation DirectoryPanelRowController::dragUpdated(bool moveAllowed)
{
    m_moveAllowed = moveAllowed;
    if (m_dragClock.reached(dragOpenDelay)) {
        // Stopped before the signal goes out; only dragEntered starts the clock again, so the next
        // wait needs a new entry.
        m_dragClock.stop();
        Q_EMIT openNext();
    }
    return currentOperation();
}

void DirectoryPanelRowController::dragExited()
{
    setHighlight(0.0);
    m_dragClock.stop();
}

bool DirectoryPanelRowController::dropped(const DragOffer& drag)
{
    // Ends the wait first, so that no panel opens from this row once the files are dropped.
    m_dragClock.stop();
    Logger::log(QStringLiteral("DirectoryPanelListItemSub: performDragOperation ") + m_drop.name());
    return m_drop.dropFiles(DropPayload::read(drag, m_modifiers));
}

void DirectoryPanelRowController::setHighlight(double opacity)
{
    // qFuzzyCompare scales its tolerance with the values, which leaves almost none near 0.0;
    // adding 1.0 to both sides keeps the test usable there.
    if (qFuzzyCompare(m_highlight + 1.0, opacity + 1.0))
        return;
    m_highlight = opacity;
    Q_EMIT highlightChanged(opacity);
}

DirectoryPanelListItemFull::DirectoryPanelListItemFull(FolderTilePtr folderTile, const QUrl& url, const QString& name,
                                                       bool hasSubfolders, const DirectoryPanelEnvironment& env,
                                                       QWidget* parent)
    : FileDroppableView(parent),
      m_controller(new DirectoryPanelRowController(std::move(folderTile), url, hasSubfolders, env, this))
{
    setObjectName(QStringLiteral("DirectoryPanelListItemFull"));
    setFixedSize(rowWidth, rowHeight);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("DirectoryPanelRowName"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label sits (30 - 20) / 2 = 5 pixels from the top and spans x 10 to 260, clear of the
    // chevron, which starts at 270.
    m_nameLabel->setGeometry(10, (rowHeight - 20) / 2, 250, 20);
    // A name longer than the label ends in an ellipsis rather than being cut inside a letter.
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, m_nameLabel->width()));
    if (hasSubfolders) {
        m_chevronLabel = new SFSymbolView(QStringLiteral("chevron.right"), this);
        m_chevronLabel->setGeometry(rowWidth - 30, (rowHeight - 20) / 2, 20, 20);
    }
    setDecisions(m_controller);
    connect(m_controller, &DirectoryPanelRowController::highlightChanged, this, qOverload<>(&QWidget::update));
}

bool DirectoryPanelListItemFull::event(QEvent* event)
{
    if (event->type() == QEvent::Enter)
        m_controller->pointerEntered();
    else if (event->type() == QEvent::Leave)
        m_controller->pointerLeft();
    return FileDroppableView::event(event);
}

void DirectoryPanelListItemFull::paintEvent(QPaintEvent*)
{
    const double opacity = m_controller->highlight();
    if (opacity <= 0.0)
        return;
    QColor shade(Qt::black);
    // Alpha runs from 0 to 255, so an opacity of 0.2 becomes 51.
    shade.setAlpha(qRound(opacity * 255));
    QPainter painter(this);
    painter.fillRect(rect(), shade);
}
