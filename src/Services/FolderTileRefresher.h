#pragma once

#include "Model/FolderTile.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QWeakPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// Keeps folder tiles' reachability and icon up to date.
//
// The file-system work (bookmark lookup, scoped access, existence check) runs off the GUI thread on a plain copy of
// (record, folder URL) pairs taken on the GUI thread; the live data model is never walked there. Results go back to
// the GUI thread (runOnMain) one queued block per record and reach only records that still exist.

// Whether the folder at `url` can be reached now, inside the scope of its bookmark (its own, or the nearest parent
// folder's) when one resolves, else without. Any thread.
bool folderIsReachable(const QUrl& url);

// Writes one refresh result into a record (GUI thread): isReachable when it changed, and the folder's icon when the
// record has none yet or the icon's sizes differ from the held one's.
void applyFolderTileRefresh(FolderTile& record, bool reachable);

// Refreshes one record: the file-system work on the calling thread, the record's fields later on the GUI thread.
void refreshFolderTile(const FolderTilePtr& record);

class FolderTileRefresher : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long a refresh may run before a later one abandons it.
    static constexpr std::chrono::seconds defaultAbandonAfter{30};

    explicit FolderTileRefresher(QObject* parent = nullptr);
    ~FolderTileRefresher() override;

    // Starts a background refresh of `records` (GUI thread). While an earlier refresh still runs nothing new starts:
    // one follow-up refresh of the records then shown is run when it ends, so refreshes never pile up. A refresh
    // still running after the bound (a folder on a hung mount can block it for good) is abandoned instead: its late
    // results are dropped and this one starts now, passing over the folders whose check is still out, so one stuck
    // mount does not stop the others. Returns whether a refresh started now.
    bool refresh(const QList<FolderTilePtr>& records);

    bool isRunning() const { return m_running; }
    // Whether the check of the folder at `url` is still out, in this refresh or an abandoned one. Any thread.
    bool isProbing(const QUrl& url) const;

    // Where the follow-up refresh reads its records from (the data model on screen when it runs).
    void setRecordSource(std::function<QList<FolderTilePtr>()> source) { m_source = std::move(source); }
    // The bound after which a running refresh is abandoned, and the clock it is measured with.
    void setAbandonAfter(std::chrono::milliseconds bound) { m_abandonAfter = bound; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // A background refresh has ended and all its results have been applied (an abandoned one never ends).
    void refreshFinished();

private:
    struct Probe {
        QWeakPointer<FolderTile> record;
        QUrl url;
        QString key;
    };
    class FoldersInCheck;

    void start(const QList<FolderTilePtr>& records);
    void finished(quint64 generation);

    bool m_running = false;
    bool m_followUp = false;
    // Counts refreshes: results and ends of any but the current one are dropped.
    quint64 m_generation = 0;
    std::chrono::steady_clock::time_point m_startedAt;
    std::shared_ptr<std::atomic_bool> m_abandoned;
    std::shared_ptr<FoldersInCheck> m_inCheck;
    std::chrono::milliseconds m_abandonAfter = defaultAbandonAfter;
    Clock m_clock;
    std::function<QList<FolderTilePtr>()> m_source;
};
