/*
 * Each setter stores before it emits, and an equal write is silent, so a new flash needs the
 * opposite flashFail value, not true again.
 */
#include "Model/ScriptTile.h"

#include "Model/Observable.h"

ScriptTile::ScriptTile(const QUuid& tileId, const QUuid& id, const QUrl& path, QObject* parent)
    : TileRecord(storedForm, tileId, id, parent), m_path(path)
{
}

void ScriptTile::setPath(const QUrl& value)
{
    if (assignIfChanged(m_path, value))
        Q_EMIT pathChanged(value);
}

void ScriptTile::setFlashFail(bool value)
{
    if (assignIfChanged(m_flashFail, value))
        Q_EMIT flashFailChanged(value);
}
