#include "Services/FolderTileRefresher.h"

#include "Services/Log.h"
#include "Services/Sandbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Hands work from a refresh thread to the GUI thread, in the order posted. The calls wait in a queue of our own,
// guarded by a standard mutex, and a bare event wakes the GUI thread to run them; each call (and everything it
// captured) is run and destroyed on the GUI thread alone.
class GuiThreadQueue : public QObject {
public:
    static QEvent::Type wakeType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void post(std::function<void()> fn)
    {
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(fn));
        }
        QCoreApplication::postEvent(this, new QEvent(wakeType()));
    }

    bool event(QEvent* e) override
    {
        if (e->type() != wakeType())
            return QObject::event(e);
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(m_mutex);
                if (m_calls.empty())
                    break;
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            call();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

// Made on first use and kept for the life of the process; it belongs to the GUI thread.
GuiThreadQueue& guiThreadQueue()
{
    static GuiThreadQueue* queue = [] {
        auto* q = new GuiThreadQueue;
        if (QCoreApplication::instance() && q->thread() != QCoreApplication::instance()->thread())
            q->moveToThread(QCoreApplication::instance()->thread());
        return q;
    }();
    return *queue;
}

void postToGuiThread(std::function<void()> fn)
{
    guiThreadQueue().post(std::move(fn));
}

bool existsAt(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    return !path.isEmpty() && QFileInfo::exists(path);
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

} // namespace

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
    postToGuiThread([weak, reachable] {
        if (const FolderTilePtr alive = weak.toStrongRef())
            applyFolderTileRefresh(*alive, reachable);
    });
}

FolderTileRefresher::FolderTileRefresher(QObject* parent) : QObject(parent)
{
    guiThreadQueue();
}

FolderTileRefresher::~FolderTileRefresher() = default;

bool FolderTileRefresher::refresh(const QList<FolderTilePtr>& records)
{
    if (m_running) {
        m_followUp = true;
        QLOG(QStringLiteral("A folder refresh is still running; this one waits for it."));
        return false;
    }
    m_running = true;
    m_followUp = false;

    // The copy the worker reads: nothing of the live model crosses to the other thread, and each URL is a copy of its
    // own (no text shared with the record).
    std::vector<Probe> probes;
    probes.reserve(records.size());
    for (const FolderTilePtr& record : records)
        if (record)
            probes.push_back(Probe{record.toWeakRef(), QUrl(record->url().toString(QUrl::FullyEncoded))});

    // A thread of its own for each refresh (only one runs at a time). It is not joined: one stuck on a hung mount
    // must not hold up the GUI thread or the end of the process.
    const QPointer<FolderTileRefresher> self(this);
    std::thread([probes = std::move(probes), self]() mutable {
        for (const Probe& probe : probes) {
            const bool reachable = folderIsReachable(probe.url);
            postToGuiThread([record = probe.record, reachable] {
                if (const FolderTilePtr alive = record.toStrongRef())
                    applyFolderTileRefresh(*alive, reachable);
            });
        }
        postToGuiThread([self = std::move(self)] {
            if (self)
                self->finished();
        });
    }).detach();
    return true;
}

void FolderTileRefresher::finished()
{
    m_running = false;
    Q_EMIT refreshFinished();
    if (m_followUp && m_source) {
        m_followUp = false;
        refresh(m_source());
    }
}
