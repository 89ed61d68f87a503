#include "Transfer/TransferRun.h"

#include "Services/Logger.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferPool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <memory>

#include <sys/stat.h>

using namespace TransferPaths;

namespace {

// A batch's files and bytes are bounded, so that a batch of many small files is handed over (and the progress kept
// back shown) in small steps.
constexpr std::size_t kBatchFiles = 128;
constexpr qint64 kBatchBytes = 32 * 1024 * 1024;

} // namespace

bool TransferRun::joinsBatch(const Pending& p)
{
    // The system's own calls are safe from any thread; a digest's messages go straight to the log.
    return m_helpers && S_ISREG(p.ownMode) && m_folders->known(parentPath(p.destPath));
}

void TransferRun::addToBatch(Pending p)
{
    if (m_gathering && !p.recorded
        && (m_gathering->files == kBatchFiles || m_gathering->bytes + p.item->size > kBatchBytes))
        startBatch();
    if (!m_gathering)
        m_gathering = std::make_unique<Batch>();
    if (!p.recorded) {
        ++m_gathering->files;
        m_gathering->bytes += p.item->size;
    }
    m_gathering->items.push_back(std::move(p));
}

void TransferRun::startBatch()
{
    if (!m_gathering)
        return;
    std::unique_ptr<Batch> batch = std::move(m_gathering);
    if (batch->files > 0) {
        const bool durable = m_state.move;
        // The items stay where they are until the copies are waited for: the batch is not changed meanwhile.
        Batch* w = batch.get();
        for (Pending& p : w->items)
            p.deferred.gate = &w->gate;
        w->copies = QtConcurrent::run(TransferPool::helpers(), [this, durable, w] {
            for (Pending& p : w->items) {
                if (!p.recorded)
                    p.entry.copyResult = copyItem(*p.item, {p.sourcePath, p.destPath, p.entry.name}, durable, p.ownMode,
                                                  &p.record, &p.deferred);
            }
        });
    }
    m_batches.push_back(std::move(batch));
    if (m_batches.size() == 1)
        openOldestGate();
    finishBatches(kBatchesUnderWay);
}

void TransferRun::openOldestGate()
{
    if (m_batches.empty())
        return;
    Batch& batch = *m_batches.front();
    QMutexLocker lock(&batch.gate.mutex);
    for (Pending& p : batch.items) {
        for (auto& fn : p.deferred.posts)
            post(std::move(fn));
        p.deferred.posts.clear();
    }
    batch.gate.open = true;
}

void TransferRun::finishBatches(std::size_t keep)
{
    while (m_batches.size() > keep) {
        const std::unique_ptr<Batch> batch = std::move(m_batches.front());
        m_batches.pop_front();
        batch->copies.waitForFinished();
        for (Pending& p : batch->items) {
            if (p.recorded) {
                m_report->entries.append(std::move(p.entry));
                continue;
            }
            for (const QString& message : std::as_const(p.deferred.messages))
                Logger::log(message);
            for (auto& fn : p.deferred.posts) // none once the gate opened; kept for a batch never opened
                post(std::move(fn));
            p.deferred = {};
            finishItem(p);
        }
        openOldestGate();
    }
}

void TransferRun::handOverBatches()
{
    if (m_batches.empty() && !m_gathering)
        return;
    startBatch();
    finishBatches();
}
