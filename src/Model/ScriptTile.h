#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QUrl>
#include <QUuid>

// The record of a script tile: the script file it stands for. Records come only from a stored set.
class ScriptTile : public QObject {
    Q_OBJECT
public:
    ScriptTile(const QUuid& tileId, const QUuid& id, const QUrl& path, QObject* parent = nullptr);

    const QUuid& tileId() const { return m_tileId; }
    const QUuid& id() const { return m_id; }
    const QUrl& path() const { return m_path; }
    void setPath(const QUrl& value);

    // {"tileId", "id", "path"}.
    QJsonObject toJson() const;
    static QSharedPointer<ScriptTile> fromJson(const QJsonValue& value, QString* error = nullptr);

Q_SIGNALS:
    void pathChanged(const QUrl& value);

private:
    const QUuid m_tileId;
    const QUuid m_id;
    QUrl m_path;
};

using ScriptTilePtr = QSharedPointer<ScriptTile>;
