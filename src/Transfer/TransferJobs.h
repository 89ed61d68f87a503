#pragma once

#include "Model/DragOperation.h"
#include "Transfer/TransferTypes.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

class TransferWorker;

// Where a new transfer job goes in the job list: a folder tile's drop puts it first, a paste last.
enum class TransferPlacement { front, append };

// A job just started by TransferJobs::startTransfer(): the job, and its result once the run returns.
struct StartedTransfer {
    TransferWorker* worker = nullptr;
    QFuture<TransferWorkerResult> result;
};

// The transfer jobs of the running program: every job started since launch (jobs are never removed), the folder
// record each one delivers into, and whether one of them has failed. Belongs to the GUI thread.
class TransferJobs : public QObject {
    Q_OBJECT
public:
    explicit TransferJobs(QObject* parent = nullptr) : QObject(parent) {}

    const QList<TransferWorker*>& transferWorkers() const { return m_transferWorkers; }
    bool transferWorkerError() const { return m_transferWorkerError; }
    void setTransferWorkerError(bool on);
    // Job id -> id of the folder record (FolderTile::id, not its tile's) the job delivers into.
    QHash<QUuid, QUuid>& transferWorkerSources() { return m_transferWorkerSources; }
    const QHash<QUuid, QUuid>& transferWorkerSources() const { return m_transferWorkerSources; }

    // Starts one transfer job: the job goes into transferWorkers() (first or last), the folder record it delivers
    // into is noted in transferWorkerSources(), and the run starts at once. The result is Done only on success.
    StartedTransfer startTransfer(const QStringList& sources, const QString& destination, const QUuid& folderRecordId,
                                  DragOperation operation, TransferWorkerValidationType validation,
                                  TransferPlacement placement);

Q_SIGNALS:
    void transferWorkersChanged();
    void transferWorkerErrorChanged();

private:
    QList<TransferWorker*> m_transferWorkers;
    bool m_transferWorkerError = false;
    QHash<QUuid, QUuid> m_transferWorkerSources;
};
