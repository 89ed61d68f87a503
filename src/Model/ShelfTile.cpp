/*
 * Keeps the file lists of shelf records in memory and announces changes to them. Replacing a list
 * compares it with the held one first, while appending and clearing skip the comparison and emit
 * each time. The list is updated before the signal, which carries no list, so slots read it
 * through stashedFiles().
 */
#include "Model/ShelfTile.h"

#include "Model/Observable.h"

ShelfTile::ShelfTile(const QUuid& tileId, const QUuid& id, QObject* parent) : TileRecord(storedForm, tileId, id, parent)
{
}

void ShelfTile::setStashedFiles(const QList<QUrl>& value)
{
    if (assignIfChanged(m_stashedFiles, value))
        Q_EMIT stashedFilesChanged();
}

void ShelfTile::appendStashedFiles(const QList<QUrl>& urls)
{
    // Duplicates are kept: appending a URL already held lists it twice.
    m_stashedFiles.append(urls);
    Q_EMIT stashedFilesChanged();
}

void ShelfTile::clearStashedFiles()
{
    m_stashedFiles.clear();
    Q_EMIT stashedFilesChanged();
}

void ShelfTile::setUrlsAddedTwice(bool value)
{
    if (assignIfChanged(m_urlsAddedTwice, value))
        Q_EMIT urlsAddedTwiceChanged(value);
}

StashTile::StashTile(const QUuid& tileId, const QUuid& id, QObject* parent) : TileRecord(storedForm, tileId, id, parent)
{
}

void StashTile::setStashedFiles(const QList<QUrl>& value)
{
    if (assignIfChanged(m_stashedFiles, value))
        Q_EMIT stashedFilesChanged();
}
