#pragma once

#include "Model/TileRecord.h"

// The record of a script tile: the script file it stands for, stored under "path". Records come only from a stored
// set.
class ScriptTile : public TileRecord {
    Q_OBJECT
public:
    ScriptTile(const QUuid& tileId, const QUuid& id, const QUrl& path, QObject* parent = nullptr);
    static constexpr RecordForm storedForm{"script", "path"};

    const QUrl& path() const { return m_path; }
    void setPath(const QUrl& value);
    // A toggle, not a state: every change starts one failure flash of the tile (a drop it could not hand over).
    bool flashFail() const { return m_flashFail; }
    void setFlashFail(bool value);

Q_SIGNALS:
    void pathChanged(const QUrl& value);
    void flashFailChanged(bool value);

private:
    QUrl storedUrl() const override { return m_path; }

    QUrl m_path;
    bool m_flashFail = false;
};

using ScriptTilePtr = QSharedPointer<ScriptTile>;
