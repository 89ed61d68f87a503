/*
 * Shows the transfer jobs as a column of rows in a popup, or a message when there are none. Each
 * change of the job list runs rebuild(), which reuses the rows of jobs still listed, drops the
 * others and sizes the scroll area and the popover to the result. popup() places the popover by
 * its current size and shows it, and hiding it emits closed(). The painted sheet and the mask use
 * the same rounded shape, so their radius must change together.
 */
#include "Views/Panel/TransferPopover.h"

#include "Platform/PlatformServices.h"
#include "Transfer/TransferJobs.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/RoundedCornersShape.h"
#include "Views/Transfer/TransferWorkerMenuEntryView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kRowWidth = 300;
constexpr int kMaxListHeight = 360;
} // namespace

TransferPopover::TransferPopover(TransferJobs* jobs, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_jobs(jobs), m_message(new QLabel(emptyMessage(), this)),
      m_scroll(new QScrollArea(this)), m_list(new QWidget), m_rows(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("TransferPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_message->setObjectName(QStringLiteral("TransferPopoverMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFixedSize(200, 200);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    QScrollArea* scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("TransferPopoverList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of m_list, which was created without a parent.
    scroll->setWidget(m_list);
    scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_message);
    layout->addWidget(scroll);

    connect(m_jobs, &TransferJobs::transferWorkersChanged, this, &TransferPopover::rebuild);
    // Jobs listed before the connection was made send no change signal, so the first fill is done
    // by hand.
    rebuild();
}

QString TransferPopover::emptyMessage()
{
    return tr("Progress of file transfers to external drives will show up here");
}

// Reads the rows back from the layout, so their order is the one on screen. The stretch at the end
// has no widget; the cast then yields null and it is skipped.
QList<TransferWorkerMenuEntryView*> TransferPopover::rows() const
{
    QList<TransferWorkerMenuEntryView*> result;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* row = qobject_cast<TransferWorkerMenuEntryView*>(m_rows->itemAt(i)->widget()))
            result.append(row);
    return result;
}

void TransferPopover::rebuild()
{
    const QList<TransferWorker*>& jobs = m_jobs->transferWorkers();
    // Keep the rows of jobs still listed (they follow their job live), in the state's order.
    QHash<TransferWorker*, TransferWorkerMenuEntryView*> existing;
    for (TransferWorkerMenuEntryView* row : rows())
        existing.insert(row->worker(), row);
    // Deletes only the layout items: the row widgets stay alive as children of m_list, and
    // `existing` still points to them.
    while (QLayoutItem* item = m_rows->takeAt(0))
        delete item;
    // The rows' height by their own size hints: a row just added is still hidden, and a layout counts a hidden widget
    // as nothing.
    int height = m_rows->spacing() * int(jobs.size() - 1);
    // For three jobs with hints of 40 the height is 2 * 6 + 3 * 40 = 132. Without jobs it starts
    // at -6, which goes unused because the empty case skips the sizing below.
    for (TransferWorker* job : jobs) {
        // take() also removes the entry, so after the loop `existing` holds just the rows whose
        // job has left the list.
        TransferWorkerMenuEntryView* row = existing.take(job);
        if (!row) {
            row = new TransferWorkerMenuEntryView(job, m_list);
            row->setFixedWidth(kRowWidth);
        }
        m_rows->addWidget(row);
        height += row->sizeHint().height();
    }
    for (TransferWorkerMenuEntryView* gone : existing)
        gone->deleteLater();
    m_rows->addStretch(1);

    const bool empty = jobs.isEmpty();
    m_message->setVisible(empty);
    m_scroll->setVisible(!empty);
    if (!empty) {
        // A list that scrolls has its scroll bar beside the rows, not over their right edge.
        const int bar = height > kMaxListHeight ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
        // A height of 400 is capped at 360 and the width gains the scroll bar; a height of 132 is
        // used as it is, with no extra width.
        m_scroll->setFixedSize(kRowWidth + 2 + bar, qMin(kMaxListHeight, height));
    }
    adjustSize();
}

void TransferPopover::popup(QWidget* anchor)
{
    // The position below is worked out from width() and height(), so the size must be final first.
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height() + 4));
    QPoint at = below;
    if (QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // With an area ending at 1000, a popover 300 tall placed at 800 would reach 1100, so it
        // goes 4 pixels above the anchor's top instead.
        if (at.y() + height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
        at.setX(qBound(area.left(), at.x(), area.right() - width()));
    }
    move(at);
    show();
}

void TransferPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Sent on each hide, including when the popup closes by itself on a click outside, so a
    // listener needs no other signal.
    Q_EMIT closed();
}

void TransferPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the outline of width 1 fills whole pixels along the edge instead of
    // being cut in half by the widget's border.
    const QRectF sheet = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(Emphasis::popoverEdge);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawPath(RoundedCornersShape{10, allRectCorners}.path(sheet));
}

void TransferPopover::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Without a compositor the corners cannot be transparent: cut the popover to its rounded sheet.
    const auto& hints = platform().windowHints;
    // Missing window hints count as no compositor. The mask is built from the current rect, so it
    // has to be made again at each resize.
    if (!hints || !hints->isCompositing())
        setMask(QRegion(RoundedCornersShape{10, allRectCorners}.path(QRectF(rect())).toFillPolygon().toPolygon()));
}
