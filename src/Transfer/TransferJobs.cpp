/*
 * Creates a worker for each transfer, lists it and starts it, and gathers the workers' errors into
 * one shared flag.
 */
#include "Transfer/TransferJobs.h"

#include "Model/Observable.h"
#include "Transfer/TransferWorker.h"

void TransferJobs::setTransferWorkerError(bool on)
{
    // Once one job has failed, a second failure leaves the flag true and emits nothing.
    if (assignIfChanged(m_transferWorkerError, on))
        Q_EMIT transferWorkerErrorChanged();
}

StartedTransfer TransferJobs::startTransfer(const QStringList& sources, const QString& destination,
                                            const QUuid& folderRecordId, DragOperation operation,
                                            TransferWorkerValidationType validation, TransferPlacement placement)
{
    auto* worker = new TransferWorker(this);
    // Connected before transfer() is called, so an error raised while the run starts still sets
    // the flag.
    connect(worker, &TransferWorker::transferWorkerErrorRaised, this, [this] { setTransferWorkerError(true); });
    if (placement == TransferPlacement::front)
        m_transferWorkers.prepend(worker);
    else
        m_transferWorkers.append(worker);
    Q_EMIT transferWorkersChanged();
    m_transferWorkerSources.insert(worker->id(), folderRecordId);
    // Started last: the job is already listed and its folder record noted.
    return StartedTransfer{worker, worker->transfer(sources, destination, operation, validation)};
}
