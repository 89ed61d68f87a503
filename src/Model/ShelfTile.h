#pragma once

#include "Model/TileRecord.h"

#include <QList>

// The record of a shelf tile (tile type stash). Its files live in memory only: a loaded shelf starts empty.
class ShelfTile : public TileRecord {
    Q_OBJECT
public:
    ShelfTile(const QUuid& tileId, const QUuid& id, QObject* parent = nullptr);
    static constexpr RecordForm storedForm{"shelf", nullptr};

    bool demo() const { return m_demo; }
    void setDemo(bool value) { m_demo = value; }

    // The parked files, oldest first.
    const QList<QUrl>& stashedFiles() const { return m_stashedFiles; }
    // Notifies only when the list differs (count, order or any URL).
    void setStashedFiles(const QList<QUrl>& value);
    // In-place edits that always announce a change, even when nothing was added or the list was already empty.
    void appendStashedFiles(const QList<QUrl>& urls);
    void clearStashedFiles();

    bool urlsAddedTwice() const { return m_urlsAddedTwice; }
    void setUrlsAddedTwice(bool value);

Q_SIGNALS:
    void stashedFilesChanged();
    void urlsAddedTwiceChanged(bool value);

private:
    bool m_demo = false;
    QList<QUrl> m_stashedFiles;
    bool m_urlsAddedTwice = false;
};

using ShelfTilePtr = QSharedPointer<ShelfTile>;

// The older form of the shelf record, with the same stored form. Nothing creates, stores or reads one.
class StashTile : public TileRecord {
    Q_OBJECT
public:
    StashTile(const QUuid& tileId, const QUuid& id, QObject* parent = nullptr);
    static constexpr RecordForm storedForm = ShelfTile::storedForm;

    bool demo() const { return m_demo; }
    const QList<QUrl>& stashedFiles() const { return m_stashedFiles; }
    void setStashedFiles(const QList<QUrl>& value);

Q_SIGNALS:
    void stashedFilesChanged();

private:
    bool m_demo = false;
    QList<QUrl> m_stashedFiles;
};
