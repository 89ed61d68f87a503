#pragma once

#include "Transfer/TransferWorker.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

// The row of one transfer job in the transfer popover: while the job runs, a progress bar, the bytes done of the
// total, the current speed and a file name; once it is finished, a symbol and a text for its result and the total
// size. It only shows the job, and follows it until either goes.
class TransferWorkerMenuEntryView : public QWidget {
    Q_OBJECT
public:
    explicit TransferWorkerMenuEntryView(TransferWorker* worker, QWidget* parent = nullptr);

    TransferWorker* worker() const { return m_worker; }

    // What the row shows (for the host and for tests).
    bool showsProgressBar() const;
    double progressValue() const; // 0 to 1
    QString symbolName() const { return m_symbolName; }
    QColor symbolColor() const { return m_symbolColor; }
    QString sizeText() const;
    QString speedText() const;
    QString nameText() const;
    QString statusText() const;

private:
    void refresh();
    void scheduleRefresh();
    void showSymbol(const QString& name, const QColor& color);

    QPointer<TransferWorker> m_worker;
    QProgressBar* m_progress;
    QLabel* m_symbol;
    QLabel* m_size;
    QLabel* m_speed;
    QLabel* m_name;
    QLabel* m_status;
    QString m_symbolName;
    QColor m_symbolColor;
    bool m_refreshScheduled = false;
};
