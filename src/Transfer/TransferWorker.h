#pragma once

#include "Model/DragOperation.h"
#include "Platform/FileDescriptors.h"
#include "Transfer/TransferReport.h"
#include "Transfer/TransferSink.h"
#include "Transfer/TransferTypes.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class TransferPublisher;

// One copy or move job: the items of one drop or one pasted item, delivered into one destination folder.
//
// The job lives on the GUI thread and every published value below changes there only; `transfer()` does the work
// on the transfer pool and hands each change back to the GUI thread in order, without waiting for it. A job is run
// once and keeps its last values afterwards. Deleting a job while its run goes on is safe: the run finishes on its
// own and its later changes are dropped.
class TransferWorker : public QObject, private TransferSink {
    Q_OBJECT
public:
    explicit TransferWorker(QObject* parent = nullptr);
    ~TransferWorker() override;

    QUuid id() const { return m_id; }
    // The id as upper-case text, as stored ids are written.
    QString uuidText() const;

    // Published values (GUI thread).
    TransferWorkerStatus status() const { return m_status; }
    TransferWorkerResult result() const { return m_result; }
    qint64 totalNrOfFiles() const { return m_totalNrOfFiles; }
    qint64 totalSize() const { return m_totalSize; }
    const QMap<int, QString>& filesInProgressNames() const { return m_filesInProgressNames; }
    const QMap<int, qint64>& filesInProgressBytes() const { return m_filesInProgressBytes; }
    const QMap<int, double>& filesInProgressSpeed() const { return m_filesInProgressSpeed; }
    const QMap<int, double>& filesInProgressSpeedMBs() const { return m_filesInProgressSpeedMBs; }
    qint64 totalProgressBytes() const { return m_totalProgressBytes; }
    qint64 totalProgressBytesFinished() const { return m_totalProgressBytesFinished; }
    // A fraction (1.0 = all); 0 while the total size is 0.
    double totalProgressPercent() const { return m_totalProgressPercent; }
    double totalTransferSpeed() const { return m_totalTransferSpeed; }
    double totalTransferSpeedMBs() const { return m_totalTransferSpeedMBs; }
    qint64 leadTime() const { return m_leadTime; }
    // Why a job that ended Empty had nothing: every source was refused for this reason (None otherwise).
    SourceRefusal refusal() const { return m_refusal; }

    // Plain values.
    bool isCancelled() const { return m_isCancelled; }
    bool debug() const { return m_debug; }
    // The destination path as the run received it (set when the run starts).
    std::optional<QString> destination() const { return m_destination; }
    // The job's record, written by the run only: read it once the run has returned. The job lets go of it when it
    // finishes (null from then on); a caller that took it before keeps it as long as it holds it.
    std::shared_ptr<const TransferReport> report() const { return m_report; }

    // Sets the status; an equal value is published all the same. A change to Finished posts
    // "transferWorker.Finished" with the job as object, after the current GUI-thread work.
    void setStatus(TransferWorkerStatus status);

    // The job's closing sound is due: announces soundDue() with the result. The run calls it once, right after the
    // final result and status are set; whoever plays the program's sounds connects to it. It plays nothing itself:
    // the job reads no sound setting, and TransferSounds plays the sound.
    void playSound();

    // Runs the job: checks, gathers, checks free space, copies (or moves, for DragOperation::move) each item into
    // `destination` and verifies it with `validation`. The sources and the destination are local paths as the file
    // system spells them (pathFromBytes()). Call once, on the GUI thread. The future gives Done, Error,
    // NotEnoughDiskSpace or Empty; continuations attached with a context on the GUI thread run after the job's
    // final values are published.
    QFuture<TransferWorkerResult> transfer(const QStringList& sources, const QString& destination,
                                           DragOperation operation, TransferWorkerValidationType validation);

    // The file calls the run makes (the real ones unless a test puts a double in).
    void setFileOps(std::shared_ptr<FileDescriptorOps> ops);

    bool operator==(const TransferWorker& other) const { return m_id == other.m_id; }
    bool operator!=(const TransferWorker& other) const { return !(*this == other); }

Q_SIGNALS:
    void statusChanged(TransferWorkerStatus status);
    void resultChanged(TransferWorkerResult result);
    // totalNrOfFiles or totalSize changed.
    void countersChanged();
    // A per-file value, the progress totals or the speeds changed.
    void progressChanged();
    // Any published value changed.
    void changed();
    // The closing sound is due, for this result (playSound()).
    void soundDue(TransferWorkerResult result);
    // The run ended in a way that sets the application's transfer error flag (free space, a failed item).
    void transferWorkerErrorRaised();

private:
    friend class TransferWorkerTestAccess;

    // The run's changes (TransferSink), on the GUI thread.
    void applyGathered(qint64 count, qint64 totalSize) override;
    void beginFile(int index, const QString& name) override;
    void applyChunk(int index, qint64 bytes, double fileSpeed, double jobSpeed) override;
    void endFile(int index, double speed) override;
    void applyMoved(const std::vector<MovedFile>& files) override;
    void applyFinish(TransferWorkerResult result, bool raiseError, SourceRefusal refusal) override;
    void setResult(TransferWorkerResult result);
    void releaseFinishedRecords();

    const QUuid m_id;
    TransferWorkerStatus m_status = TransferWorkerStatus::New;
    TransferWorkerResult m_result = TransferWorkerResult::None;
    qint64 m_totalNrOfFiles = 0;
    qint64 m_totalSize = 0;
    QMap<int, QString> m_filesInProgressNames;
    QMap<int, qint64> m_filesInProgressBytes;
    QMap<int, double> m_filesInProgressSpeed;
    QMap<int, double> m_filesInProgressSpeedMBs;
    qint64 m_totalProgressBytes = 0;
    qint64 m_totalProgressBytesFinished = 0;
    double m_totalProgressPercent = 0;
    double m_totalTransferSpeed = 0;
    double m_totalTransferSpeedMBs = 0;
    qint64 m_leadTime = 0;
    SourceRefusal m_refusal = SourceRefusal::None;
    bool m_isCancelled = false;
    bool m_debug = false;
    std::shared_ptr<TransferReport> m_report;
    std::optional<QString> m_destination;
    std::shared_ptr<FileDescriptorOps> m_ops;
    std::shared_ptr<TransferPublisher> m_publisher;
    bool m_started = false;
};
