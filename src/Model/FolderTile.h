#pragma once

#include "Model/TileRecord.h"

#include <QIcon>

// The record of a folder tile: the favourite folder and the run-time state its tile shows. Linked to its Tile by
// tileId. Belongs to the GUI thread; tileId, id and url never change, so other threads may read them from a copy of
// the pointer.
class FolderTile : public TileRecord {
    Q_OBJECT
public:
    static constexpr RecordForm storedForm{"folder", "url"};

    FolderTile(const QUuid& tileId, const QUuid& id, const QUrl& url, QObject* parent = nullptr);

    const QUrl& url() const { return m_url; }

    bool isReachable() const { return m_isReachable; }
    void setIsReachable(bool value);
    // The folder's icon from the last refresh; a null icon is "none".
    const QIcon& image() const { return m_image; }
    void setImage(const QIcon& value);
    bool debugActive() const { return m_debugActive; }
    void setDebugActive(bool value);
    // Toggles, not states: every change starts one flash of the tile.
    bool flashSuccess() const { return m_flashSuccess; }
    void setFlashSuccess(bool value);
    bool flashFail() const { return m_flashFail; }
    void setFlashFail(bool value);

    // The text under the folder's icon: the last path component ("/" for the root).
    QString displayName() const;
    // The folder's icon from the icon theme (GUI thread only); a null icon when there is none.
    QIcon icon() const;

Q_SIGNALS:
    void isReachableChanged(bool value);
    void imageChanged();
    void debugActiveChanged(bool value);
    void flashSuccessChanged(bool value);
    void flashFailChanged(bool value);

private:
    QUrl storedUrl() const override { return m_url; }

    const QUrl m_url;
    bool m_isReachable = false;
    QIcon m_image;
    bool m_debugActive = false;
    bool m_flashSuccess = false;
    bool m_flashFail = false;
};

using FolderTilePtr = QSharedPointer<FolderTile>;
