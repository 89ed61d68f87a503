#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <type_traits>

// How a kind's record is stored: {"tileId", "id"} and, for the kinds that have one, a URL under `urlKey` (null for
// none). `kind` names the record in messages about a malformed one.
struct RecordForm {
    const char* kind;
    const char* urlKey;
};

// What every kind record (folder, shelf, script) has: the id of the Tile it belongs to and its own id, both fixed at
// creation, so other threads may read them from a copy of the record's pointer; and its stored form. Belongs to the
// GUI thread.
class TileRecord : public QObject {
    Q_OBJECT
public:
    const QUuid& tileId() const { return m_tileId; }
    const QUuid& id() const { return m_id; }

    // The stored form: {"tileId", "id"} and the URL as its absolute string under the kind's key. Run-time fields are
    // never written.
    QJsonObject toJson() const;

protected:
    TileRecord(const RecordForm& form, const QUuid& tileId, const QUuid& id, QObject* parent)
        : QObject(parent), m_form(form), m_tileId(tileId), m_id(id)
    {
    }
    // The URL of the stored form, for the kinds that store one.
    virtual QUrl storedUrl() const { return {}; }

private:
    const RecordForm m_form;
    const QUuid m_tileId;
    const QUuid m_id;
};

// A kind record's stored form as read: both ids, and the URL when the form has one.
struct StoredRecord {
    QUuid tileId;
    QUuid id;
    QUrl url;

    // Anything missing or malformed answers nullopt with "a <kind> record lacks a valid ..." naming the keys.
    static std::optional<StoredRecord> read(const QJsonValue& value, const RecordForm& form, QString* error);
};

// Reads a record of kind `Record` (its form is Record::storedForm); null, with `error`, for a malformed one.
template <typename Record>
QSharedPointer<Record> readTileRecord(const QJsonValue& value, QString* error = nullptr)
{
    const std::optional<StoredRecord> r = StoredRecord::read(value, Record::storedForm, error);
    if (!r)
        return {};
    if constexpr (std::is_constructible_v<Record, QUuid, QUuid, QUrl>)
        return QSharedPointer<Record>::create(r->tileId, r->id, r->url);
    else
        return QSharedPointer<Record>::create(r->tileId, r->id);
}

// The record among `records` that belongs to the tile `tileId`, or null.
template <typename RecordPtr>
RecordPtr recordForTile(const QList<RecordPtr>& records, const QUuid& tileId)
{
    for (const RecordPtr& record : records)
        if (record && record->tileId() == tileId)
            return record;
    return nullptr;
}
