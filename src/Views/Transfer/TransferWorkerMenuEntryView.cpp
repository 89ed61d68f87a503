/*
 * Shows one transfer job as two lines of widgets: bar or symbol with the sizes above, status or
 * speed and file name below. The widgets are made once, and refresh() then sets their texts and
 * visibility from the job's state. Progress signals reach it through scheduleRefresh(), which
 * merges bursts, while status signals call it directly. The text accessors read back from the
 * widgets, so they report what the row has been set to show and not what the job says at that
 * moment.
 */
#include "Views/Transfer/TransferWorkerMenuEntryView.h"

#include "Transfer/TransferWorker.h"
#include "Views/Shared/Palette.h"
#include "Views/Shared/Typography.h"
#include "Views/Transfer/ByteCountFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// QProgressBar counts in whole numbers, so a fraction is stored in thousandths: 0.4567 becomes
// 457, and progressValue() gives 0.457 back.
constexpr int kProgressSteps = 1000;
constexpr int kSymbolSize = 16;

// Draws the symbol at the screen's real resolution and recolours it. At a ratio of 2 the pixmap is
// 32 pixels wide but is laid out as 16. If the SVG can't be loaded, the result is a fully
// transparent pixmap, not a null one.
QPixmap tintedSymbol(const QString& name, const QColor& color, qreal ratio)
{
    QSvgRenderer renderer(QStringLiteral(":/symbols/%1.svg").arg(name));
    const int side = qRound(kSymbolSize * ratio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // SourceIn keeps the alpha already drawn and takes only the colour from the fill, so the shape
    // and its smooth edges stay while the SVG's own colours are lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    // Set only after painting has ended, so the drawing above works in raw pixels.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// A secondary text label, optionally in the footnote font.
QLabel* fadedLabel(bool footnote, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // File and folder names are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    useSecondaryText(label);
    if (footnote)
        Typography::makeFootnote(label);
    return label;
}

} // namespace

TransferWorkerMenuEntryView::TransferWorkerMenuEntryView(TransferWorker* worker, QWidget* parent)
    : QWidget(parent), m_worker(worker)
{
    auto* column = new QVBoxLayout(this);
    auto* first = new QHBoxLayout();
    auto* second = new QHBoxLayout();
    column->addLayout(first);
    column->addLayout(second);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    m_symbol = new QLabel(this);
    m_size = new QLabel(this);
    m_size->setWordWrap(false);
    first->addWidget(m_progress, 1);
    first->addWidget(m_symbol);
    first->addStretch(0);
    first->addWidget(m_size);

    m_speed = fadedLabel(true, this);
    m_name = fadedLabel(true, this);
    m_name->setWordWrap(false);
    m_status = fadedLabel(false, this);
    second->addWidget(m_status);
    second->addWidget(m_speed);
    second->addWidget(m_name);
    second->addStretch(1);

    if (m_worker) {
        // A job of many small files changes thousands of times a second: the row follows its progress once per turn
        // of the event loop, and a new status at once.
        connect(m_worker, &TransferWorker::changed, this, &TransferWorkerMenuEntryView::scheduleRefresh);
        connect(m_worker, &TransferWorker::statusChanged, this, &TransferWorkerMenuEntryView::refresh);
    }
    // The job may be under way or finished already, so the first reading doesn't wait for a
    // signal. Without a job this leaves the widgets as they were built.
    refresh();
}

// The flag lets one queued call stand for the whole burst: after the first signal, further ones
// return here until refresh() has run. Nothing is lost, because refresh() reads the job's state
// when it runs and not when it was queued.
void TransferWorkerMenuEntryView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    // Queued even on the same thread, so refresh() runs only once control is back in the event
    // loop. Qt drops the call if the row is destroyed before that.
    QMetaObject::invokeMethod(this, &TransferWorkerMenuEntryView::refresh, Qt::QueuedConnection);
}

// Keeps the name and colour for symbolName() and symbolColor(), as neither can be read back from
// the pixmap. An empty name means no symbol: the label is hidden and takes no room in the layout.
void TransferWorkerMenuEntryView::showSymbol(const QString& name, const QColor& color)
{
    m_symbolName = name;
    m_symbolColor = color;
    if (name.isEmpty()) {
        m_symbol->clear();
        m_symbol->hide();
        return;
    }
    m_symbol->setPixmap(tintedSymbol(name, color, devicePixelRatioF()));
    m_symbol->show();
}

void TransferWorkerMenuEntryView::refresh()
{
    // Cleared before anything is read, so a change signalled from here on queues a new refresh. A
    // direct call for a new status clears it too; a call still waiting then merely reads the job
    // again.
    m_refreshScheduled = false;
    // The QPointer turns null when the job is destroyed. The row then keeps what it showed last.
    if (!m_worker)
        return;
    const TransferWorker& job = *m_worker;
    const bool finished = job.status() == TransferWorkerStatus::Finished;

    m_progress->setVisible(!finished);
    // The result is looked at only for a finished job. Paused and cancelled jobs take the other
    // branch and keep their bar and the "done / total" text.
    if (finished) {
        switch (job.result()) {
        case TransferWorkerResult::NotEnoughDiskSpace:
            showSymbol(QStringLiteral("externaldrive.fill.trianglebadge.exclamationmark"),
                       systemColor(SystemColor::red));
            break;
        case TransferWorkerResult::Done:
            showSymbol(QStringLiteral("checkmark.circle.fill"), systemColor(SystemColor::green));
            break;
        case TransferWorkerResult::Empty:
            showSymbol(QStringLiteral("checkmark.circle.fill"), systemColor(SystemColor::yellow));
            break;
        case TransferWorkerResult::Error:
        case TransferWorkerResult::CouldNotDetermineDiskSpace:
            showSymbol(QStringLiteral("exclamationmark.triangle.fill"), systemColor(SystemColor::red));
            break;
        case TransferWorkerResult::None:
            showSymbol(QString(), QColor());
            break;
        }
        m_size->setText(formatByteCount(job.totalSize()));
    } else {
        showSymbol(QString(), QColor());
        // The value is used as a fraction of 1, despite its name: 0.25 gives step 250. The bound
        // keeps a fraction above 1, such as 1.2, at step 1000, since QProgressBar ignores a value
        // outside its range.
        m_progress->setValue(qBound(0, qRound(job.totalProgressPercent() * kProgressSteps), kProgressSteps));
        m_size->setText(formatByteCount(job.totalProgressBytes()) + QStringLiteral(" / ")
                        + formatByteCount(job.totalSize()));
    }

    QString status;
    // Stays false for the three states named below. Any other status falls to the default and
    // counts as running, so a status added later would show speed and file name without further
    // change.
    bool running = false;
    switch (job.status()) {
    case TransferWorkerStatus::Paused:
        status = tr("Paused");
        break;
    case TransferWorkerStatus::Cancelled:
        status = tr("Cancelled");
        break;
    case TransferWorkerStatus::Finished:
        switch (job.result()) {
        case TransferWorkerResult::CouldNotDetermineDiskSpace:
            status = tr("Could not determine space on target disk");
            break;
        case TransferWorkerResult::NotEnoughDiskSpace:
            status = tr("Not enough disk space");
            break;
        case TransferWorkerResult::Done:
            status = tr("Done");
            break;
        case TransferWorkerResult::Empty:
            // Nothing was there to transfer: say why when the job was refused every source.
            switch (job.refusal()) {
            case SourceRefusal::AlreadyThere:
                status = tr("Already in this folder");
                break;
            case SourceRefusal::IntoItself:
                status = tr("Cannot go into itself");
                break;
            case SourceRefusal::None:
                status = tr("No files in directory");
                break;
            }
            break;
        // The text stays empty, which hides the status label below. An error is then told by its
        // red symbol alone.
        case TransferWorkerResult::Error:
        case TransferWorkerResult::None:
            break;
        }
        break;
    default:
        running = true;
        break;
    }
    m_status->setText(status);
    m_status->setVisible(!running && !status.isEmpty());
    m_speed->setVisible(running);
    m_name->setVisible(running);
    if (running) {
        // asprintf() writes a decimal point in every locale, unlike the byte counts, which follow
        // the user's locale.
        m_speed->setText(QString::asprintf("%.1f MB/s", job.totalTransferSpeedMBs()));
        // Of several files in progress only the first is named. Between files the list may be
        // empty, and the old name is then cleared.
        const auto& names = job.filesInProgressNames();
        m_name->setText(names.isEmpty() ? QString() : names.first());
    }
}

bool TransferWorkerMenuEntryView::showsProgressBar() const
{
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for the
    // whole row until its window is on screen.
    return !m_progress->isHidden();
}

double TransferWorkerMenuEntryView::progressValue() const
{
    return static_cast<double>(m_progress->value()) / kProgressSteps;
}

QString TransferWorkerMenuEntryView::sizeText() const
{
    // No test for a hidden label is needed as in the accessors below: refresh() fills the size in
    // each state and never hides it.
    return m_size->text();
}

QString TransferWorkerMenuEntryView::speedText() const
{
    return m_speed->isHidden() ? QString() : m_speed->text();
}

QString TransferWorkerMenuEntryView::nameText() const
{
    return m_name->isHidden() ? QString() : m_name->text();
}

QString TransferWorkerMenuEntryView::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}
