#include "Transfer/TransferRun.h"

#include "Services/Logger.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferPool.h"

#include <QtConcurrent/QtConcurrentMap>

#include <sys/stat.h>

using namespace TransferPaths;

namespace {

// Files up to this size, one after another in a folder that exists, are copied side by side: with many small files
// the time goes to the system calls of each file, not to moving bytes.
constexpr qint64 kSmallFileSize = 1024 * 1024;
constexpr std::size_t kWindowSize = 128;

} // namespace

bool TransferRun::joinsWindow(const Pending& p)
{
    // The system's own calls are safe from any thread; a digest's messages go straight to the log.
    const bool helpers =
        m_ops == posixFileDescriptorOps() && m_state.validation != TransferWorkerValidationType::Sha256;
    return helpers && S_ISREG(p.ownMode) && p.item->size <= kSmallFileSize && isKnownFolder(parentPath(p.destPath));
}

std::vector<TransferRun::Pending> TransferRun::collectWindow(Pending first, const QList<GatheredItem>& items,
                                                             qsizetype& next)
{
    std::vector<Pending> window;
    window.push_back(std::move(first));
    while (next < items.size() && window.size() < kWindowSize && S_ISREG(items[next].mode)
           && items[next].size <= kSmallFileSize) {
        Pending p = prepare(items[next]);
        if (!joinsWindow(p) || (m_state.destinationsCanMeet && m_state.targets.contains(p.destPath)))
            break; // taken alone, in turn
        claim(p.destPath);
        window.push_back(std::move(p));
        ++next;
    }
    return window;
}

void TransferRun::copyWindow(std::vector<Pending>& window)
{
    const bool durable = m_state.move;
    QtConcurrent::blockingMap(TransferPool::helpers(), window, [&](Pending& p) {
        p.entry.copyResult =
            copyItem(*p.item, {p.sourcePath, p.destPath, p.entry.name}, durable, p.ownMode, &p.record, &p.deferred);
    });
    for (Pending& p : window) {
        for (const QString& message : std::as_const(p.deferred.messages))
            Logger::log(message);
        for (auto& fn : p.deferred.posts)
            post(std::move(fn));
        p.deferred = {};
    }
}
