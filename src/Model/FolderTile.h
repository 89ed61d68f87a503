#pragma once

#include <QIcon>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QUrl>
#include <QUuid>

// The record of a folder tile: the favourite folder and the run-time state its tile shows. Linked to its Tile by
// tileId. Belongs to the GUI thread; tileId, id and url never change, so other threads may read them from a copy of
// the pointer.
class FolderTile : public QObject {
    Q_OBJECT
public:
    FolderTile(const QUuid& tileId, const QUuid& id, const QUrl& url, QObject* parent = nullptr);

    const QUuid& tileId() const { return m_tileId; }
    const QUuid& id() const { return m_id; }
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

    // {"tileId", "id", "url"}; run-time fields are never written.
    QJsonObject toJson() const;
    static QSharedPointer<FolderTile> fromJson(const QJsonValue& value, QString* error = nullptr);

Q_SIGNALS:
    void isReachableChanged(bool value);
    void imageChanged();
    void debugActiveChanged(bool value);
    void flashSuccessChanged(bool value);
    void flashFailChanged(bool value);

private:
    const QUuid m_tileId;
    const QUuid m_id;
    const QUrl m_url;
    bool m_isReachable = false;
    QIcon m_image;
    bool m_debugActive = false;
    bool m_flashSuccess = false;
    bool m_flashFail = false;
};

using FolderTilePtr = QSharedPointer<FolderTile>;

// Stored URL text: the absolute, percent-encoded string; read back only when it is non-empty and strictly valid.
namespace storedjson {
std::optional<QUrl> url(const QJsonValue& value);
}
