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

Q_SIGNALS:
    void pathChanged(const QUrl& value);

private:
    QUrl storedUrl() const override { return m_path; }

    QUrl m_path;
};

using ScriptTilePtr = QSharedPointer<ScriptTile>;
