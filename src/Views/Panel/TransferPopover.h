#pragma once

#include <QFrame>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class TransferJobs;
class TransferWorkerMenuEntryView;

// The popover of the toolbar's transfer button: one progress row per transfer job, in the order of the program's job
// list, growing while it is open; or a short message when there is no job. Closes on a click outside or
// Escape.
class TransferPopover : public QFrame {
    Q_OBJECT
public:
    explicit TransferPopover(TransferJobs* jobs, QWidget* parent = nullptr);

    static QString emptyMessage();

    QList<TransferWorkerMenuEntryView*> rows() const;
    QLabel* messageLabel() const { return m_message; }

    // Shows the popover below (or, without room, above) `anchor`, its arrow side towards it.
    void popup(QWidget* anchor);

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    TransferJobs* m_jobs;
    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_rows;
};
