#pragma once

#include <QJsonObject>
#include <QMimeData>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

// A favourite folder that can travel on a drag as JSON. Nothing in the program makes one yet.
class Favorite : public QObject {
    Q_OBJECT
public:
    Favorite(const QString& id, const std::optional<QUrl>& url, qint64 type, const QSizeF& size,
             QObject* parent = nullptr);

    const QString& id() const { return m_id; }
    const std::optional<QUrl>& url() const { return m_url; }
    qint64 type() const { return m_type; }
    const QSizeF& size() const { return m_size; }

    // {"id", "url" (left out when there is none), "type", "size": [width, height]}.
    QJsonObject toJson() const;
    // "id", "type" and "size" are required; "url" is read when present.
    static std::unique_ptr<Favorite> fromJson(const QJsonObject& object, QString* error = nullptr);

    // The one drag type it offers, and the data it hands over for it (its JSON).
    static QString pasteboardType();
    QByteArray pasteboardData() const;
    QMimeData* toMimeData() const;

private:
    QString m_id;
    std::optional<QUrl> m_url;
    qint64 m_type = 0;
    QSizeF m_size;
};

// A storage volume's description; two are equal when their volumeUUID texts are equal.
class VolumeInfo {
public:
    QString volumeUUID;
    QString volumeName;
    QUrl volumePath;
    QString deviceModel;
    bool isWritable = false;
    qint32 usbPortNumber = 0;

    bool operator==(const VolumeInfo& other) const { return volumeUUID == other.volumeUUID; }

    // Every field under its own name; all six are required when reading.
    QJsonObject toJson() const;
    static std::optional<VolumeInfo> fromJson(const QJsonObject& object);
};

// Keeps a value out of a record's coded form: it writes nothing and reads back as no value.
template <typename T>
struct NotCoded {
    std::optional<T> value;

    NotCoded() = default;
    explicit NotCoded(std::optional<T> v) : value(std::move(v)) {}

    void encode(QJsonObject&, const QString&) const {}
    static NotCoded decode(const QJsonObject&, const QString&) { return NotCoded(); }
};
