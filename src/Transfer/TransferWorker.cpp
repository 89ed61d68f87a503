#include "Transfer/TransferWorker.h"

#include "Platform/NotificationCenter.h"
#include "Services/Logger.h"
#include "Transfer/TransferPool.h"
#include "Transfer/TransferPublisher.h"
#include "Transfer/TransferRun.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

constexpr double kBytesPerMB = 1048576.0;

} // namespace

TransferWorker::TransferWorker(QObject* parent)
    : QObject(parent), m_id(QUuid::createUuid()),
      m_report(std::make_shared<TransferReport>(QDateTime::currentDateTime())), m_ops(posixFileDescriptorOps()),
      m_publisher(std::make_shared<TransferPublisher>(this))
{
}

TransferWorker::~TransferWorker()
{
    m_publisher->detach();
}

QString TransferWorker::uuidText() const
{
    return m_id.toString(QUuid::WithoutBraces).toUpper();
}

void TransferWorker::setFileOps(std::shared_ptr<FileDescriptorOps> ops)
{
    m_ops = ops ? std::move(ops) : posixFileDescriptorOps();
}

void TransferWorker::setStatus(TransferWorkerStatus status)
{
    const TransferWorkerStatus previous = m_status;
    m_status = status;
    Q_EMIT statusChanged(m_status);
    Q_EMIT changed();
    if (previous == status)
        return;
    if (m_status == TransferWorkerStatus::Finished) {
        // After the current GUI-thread work, so observers find the job already finished.
        QMetaObject::invokeMethod(
            this,
            [this] {
                NotificationCenter::shared().post(Notifications::transferWorkerFinished, QVariant::fromValue(this));
            },
            Qt::QueuedConnection);
    }
}

void TransferWorker::setResult(TransferWorkerResult result)
{
    if (m_result == result)
        return;
    m_result = result;
    Q_EMIT resultChanged(m_result);
    Q_EMIT changed();
}

void TransferWorker::playSound()
{
    Q_EMIT soundDue(m_result);
}

QFuture<TransferWorkerResult> TransferWorker::transfer(const QStringList& sources, const QString& destination,
                                                       DragOperation operation, TransferWorkerValidationType validation)
{
    if (m_started) {
        Logger::log(QStringLiteral("A transfer job runs only once: ") + uuidText());
        return QtFuture::makeReadyFuture(TransferWorkerResult::Error);
    }
    m_started = true;
    m_destination = destination;
    auto run = std::make_shared<TransferRun>(static_cast<TransferSink*>(this), m_publisher, m_report, m_ops, m_debug);
    return QtConcurrent::run(TransferPool::pool(), [run, sources, destination, operation, validation] {
        return run->run(sources, destination, operation, validation);
    });
}

void TransferWorker::applyGathered(qint64 count, qint64 totalSize)
{
    m_totalNrOfFiles += count;
    m_totalSize = totalSize;
    Q_EMIT countersChanged();
    Q_EMIT changed();
}

void TransferWorker::beginFile(int index, const QString& name)
{
    m_filesInProgressNames.insert(index, name);
    m_filesInProgressBytes.insert(index, 0);
    Q_EMIT progressChanged();
    Q_EMIT changed();
}

void TransferWorker::applyChunk(int index, qint64 bytes, double fileSpeed, double jobSpeed)
{
    m_filesInProgressBytes[index] += bytes;
    m_filesInProgressSpeed.insert(index, fileSpeed);
    m_filesInProgressSpeedMBs.insert(index, fileSpeed / kBytesPerMB);
    m_totalProgressBytes += bytes;
    m_totalProgressPercent =
        m_totalSize > 0 ? static_cast<double>(m_totalProgressBytes) / static_cast<double>(m_totalSize) : 0.0;
    m_totalTransferSpeed = jobSpeed;
    m_totalTransferSpeedMBs = jobSpeed / kBytesPerMB;
    Q_EMIT progressChanged();
    Q_EMIT changed();
}

void TransferWorker::endFile(int index, double speed)
{
    m_filesInProgressSpeed.insert(index, speed);
    m_filesInProgressSpeedMBs.insert(index, speed / kBytesPerMB);
    Q_EMIT progressChanged();
    Q_EMIT changed();
}

// A folder renamed whole hands over all its files at once: one change for all of them (items come in ascending
// order, so each goes in at the end of the maps).
void TransferWorker::applyMoved(const std::vector<MovedFile>& files)
{
    if (files.empty())
        return;
    // A renamed file has its name and all its bytes at once, and no speed: nothing of it was copied.
    for (const MovedFile& f : files) {
        m_filesInProgressNames.insert(m_filesInProgressNames.cend(), f.index, f.name);
        m_filesInProgressBytes.insert(m_filesInProgressBytes.cend(), f.index, f.size);
        m_totalProgressBytes += f.size;
    }
    m_totalProgressPercent =
        m_totalSize > 0 ? static_cast<double>(m_totalProgressBytes) / static_cast<double>(m_totalSize) : 0.0;
    m_totalTransferSpeed = 0;
    m_totalTransferSpeedMBs = 0;
    Q_EMIT progressChanged();
    Q_EMIT changed();
}

void TransferWorker::applyFinish(TransferWorkerResult result, bool raiseError, SourceRefusal refusal)
{
    releaseFinishedRecords();
    m_refusal = refusal;
    setResult(result);
    setStatus(TransferWorkerStatus::Finished);
    playSound();
    if (raiseError)
        Q_EMIT transferWorkerErrorRaised();
}

// A finished job stays in the list for the life of the program with what its row shows: the counters, the totals and
// one file name. The per-file values and the report (dumped by now) go: a job of many files would otherwise keep
// about a kilobyte for each of them.
void TransferWorker::releaseFinishedRecords()
{
    QMap<int, QString> names;
    if (!m_filesInProgressNames.isEmpty()) {
        const auto first = m_filesInProgressNames.constBegin();
        names = std::exchange(m_filesInProgressNames, QMap<int, QString>{{first.key(), first.value()}});
    }
    // A job of many files lets go of thousands of entries: on a helper thread, while the GUI thread goes on.
    QThreadPool::globalInstance()->start([names = std::move(names), bytes = std::exchange(m_filesInProgressBytes, {}),
                                          speed = std::exchange(m_filesInProgressSpeed, {}),
                                          speedMBs = std::exchange(m_filesInProgressSpeedMBs, {}),
                                          report = std::exchange(m_report, {})] {});
}

#include "moc_TransferWorker.cpp"
