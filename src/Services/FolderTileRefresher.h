#pragma once

#include "Model/FolderTile.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QWeakPointer>

#include <memory>

// Keeps folder tiles' reachability and icon up to date.
//
// The file-system work (bookmark lookup, scoped access, existence check) runs off the GUI thread on a plain copy of
// (record, folder URL) pairs taken on the GUI thread; the live data model is never walked there. Results go back to
// the GUI thread one queued block per record and reach only records that still exist.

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
    explicit FolderTileRefresher(QObject* parent = nullptr);
    ~FolderTileRefresher() override;

    // Starts a background refresh of `records` (GUI thread). While an earlier refresh still runs (a folder on a hung
    // mount can block it for long) nothing new starts: one follow-up refresh of the records then shown is run when
    // it ends, so refreshes never pile up. Returns whether a refresh started now.
    bool refresh(const QList<FolderTilePtr>& records);

    bool isRunning() const { return m_running; }

    // Where the follow-up refresh reads its records from (the data model on screen when it runs).
    void setRecordSource(std::function<QList<FolderTilePtr>()> source) { m_source = std::move(source); }

Q_SIGNALS:
    // A background refresh has ended and all its results have been applied.
    void refreshFinished();

private:
    struct Probe {
        QWeakPointer<FolderTile> record;
        QUrl url;
    };

    void finished();

    bool m_running = false;
    bool m_followUp = false;
    std::function<QList<FolderTilePtr>()> m_source;
};
