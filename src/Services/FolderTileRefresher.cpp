#include "Services/FolderTileRefresher.h"

#include "Platform/MainThread.h"
#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Log.h"
#include "Services/Sandbox.h"

#include <QIcon>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <vector>

namespace {

// By its bytes: a name that is not UTF-8 is there too. Not a local file: no path, nothing there.
bool existsAt(const QUrl& url)
{
    return pathExists(localPath(url));
}

// The sizes an icon offers; an icon's "size" for deciding whether a fresh one replaces the held one.
QList<QSize> iconSizes(const QIcon& icon)
{
    if (icon.isNull())
        return {};
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes.append(icon.actualSize(QSize(512, 512)));
    return sizes;
}

// The pool the background refreshes run on. Never destroyed: a refresh stuck on a hung mount must not hold up the
// end of the process (a pool's destructor waits for its threads). Each stuck mount holds at most one thread.
QThreadPool& refreshPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setObjectName(QStringLiteral("FolderTileRefresh"));
        return p;
    }();
    return *pool;
}

} // namespace

// The folders whose check is out, by URL text, shared by the refresher and its refresh threads (which may outlive it).
class FolderTileRefresher::FoldersInCheck {
public:
    // Takes the folder for one check; false when a check of it is still out.
    bool claim(const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        if (m_keys.contains(key))
            return false;
        m_keys.insert(key);
        return true;
    }
    void release(const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        m_keys.remove(key);
    }
    bool contains(const QString& key) const
    {
        QMutexLocker lock(&m_mutex);
        return m_keys.contains(key);
    }

private:
    mutable QMutex m_mutex;
    QSet<QString> m_keys;
};

bool folderIsReachable(const QUrl& url)
{
    bool reachable = false;
    bool scoped = false;
    Sandbox::shared().access(url, [&](const SandboxAccessResult& result) {
        if (!result.isSuccess())
            return;
        scoped = true;
        reachable = existsAt(url);
    });
    if (!scoped)
        reachable = existsAt(url);
    return reachable;
}

void applyFolderTileRefresh(FolderTile& record, bool reachable)
{
    record.setIsReachable(reachable);
    const QIcon icon = record.icon();
    if (record.image().isNull() || iconSizes(record.image()) != iconSizes(icon))
        record.setImage(icon);
}

void refreshFolderTile(const FolderTilePtr& record)
{
    if (!record)
        return;
    const bool reachable = folderIsReachable(record->url());
    const QWeakPointer<FolderTile> weak = record;
    runOnMain([weak, reachable] {
        if (const FolderTilePtr alive = weak.toStrongRef())
            applyFolderTileRefresh(*alive, reachable);
    });
}

FolderTileRefresher::FolderTileRefresher(QObject* parent)
    : QObject(parent), m_inCheck(std::make_shared<FoldersInCheck>()),
      m_clock([] { return std::chrono::steady_clock::now(); })
{
}

FolderTileRefresher::~FolderTileRefresher()
{
    // A refresh thread still out drops what it finds from here on.
    if (m_abandoned)
        m_abandoned->store(true);
}

bool FolderTileRefresher::isProbing(const QUrl& url) const
{
    return m_inCheck->contains(url.toString(QUrl::FullyEncoded));
}

bool FolderTileRefresher::refresh(const QList<FolderTilePtr>& records)
{
    if (m_running) {
        if (m_clock() - m_startedAt < m_abandonAfter) {
            m_followUp = true;
            QLOG(QStringLiteral("A folder refresh is still running; this one waits for it."));
            return false;
        }
        QLOG(QStringLiteral("A folder refresh has not ended within %1 ms (a folder on a hung mount?); it is abandoned "
                            "and its late results are dropped.")
                 .arg(m_abandonAfter.count()));
        m_abandoned->store(true);
    }
    start(records);
    return true;
}

void FolderTileRefresher::start(const QList<FolderTilePtr>& records)
{
    m_running = true;
    m_followUp = false;
    m_startedAt = m_clock();
    const quint64 generation = ++m_generation;
    m_abandoned = std::make_shared<std::atomic_bool>(false);

    // The copy the worker reads: nothing of the live model crosses to the other thread, and each URL is a copy of its
    // own (no text shared with the record).
    std::vector<Probe> probes;
    probes.reserve(records.size());
    for (const FolderTilePtr& record : records) {
        if (!record)
            continue;
        const QString key = record->url().toString(QUrl::FullyEncoded);
        probes.push_back(Probe{record.toWeakRef(), QUrl(key), key});
    }

    const QPointer<FolderTileRefresher> self(this);
    refreshPool().start([probes = std::move(probes), self, generation, abandoned = m_abandoned, inCheck = m_inCheck]() {
        for (const Probe& probe : probes) {
            if (abandoned->load())
                return;
            // A check of this folder from an abandoned refresh is still out: it is not asked again meanwhile.
            if (!inCheck->claim(probe.key))
                continue;
            const bool reachable = folderIsReachable(probe.url);
            runOnMain([self, generation, record = probe.record, reachable] {
                const FolderTilePtr alive = record.toStrongRef();
                if (self && self->m_generation == generation && alive)
                    applyFolderTileRefresh(*alive, reachable);
            });
            inCheck->release(probe.key);
        }
        runOnMain([self, generation] {
            if (self)
                self->finished(generation);
        });
    });
}

void FolderTileRefresher::finished(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_running = false;
    Q_EMIT refreshFinished();
    if (m_followUp && m_source) {
        m_followUp = false;
        refresh(m_source());
    }
}
