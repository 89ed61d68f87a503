/*
 * Converts favourites and volume descriptions to JSON and back, and wraps a favourite's JSON as
 * drag data. Reading is strict: one missing or mistyped required field refuses the whole object
 * instead of filling in a default. A favourite's reader can say which field failed, while a
 * volume's just answers nothing.
 */
#include "Model/Favorite.h"

#include "GlintrowKit/JsonRead.h"
#include "Model/FolderTile.h"
#include "Model/Tile.h"
#include "Model/Uuid.h"
#include "Platform/Paths/UrlText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

Favorite::Favorite(const QString& id, const std::optional<QUrl>& url, qint64 type, const QSizeF& size, QObject* parent)
    : QObject(parent), m_id(id), m_url(url), m_type(type), m_size(size)
{
}

QJsonObject Favorite::toJson() const
{
    QJsonObject o{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("type"), m_type},
        {QStringLiteral("size"), QJsonArray{m_size.width(), m_size.height()}},
    };
    // Without a URL the key is left out, which fromJson() reads back as no URL.
    if (m_url)
        o.insert(QStringLiteral("url"), absoluteString(*m_url));
    return o;
}

std::unique_ptr<Favorite> Favorite::fromJson(const QJsonObject& object, QString* error)
{
    // A null error pointer is allowed; on success the caller's text is left untouched.
    auto fail = [error](const char* why) {
        if (error)
            *error = QString::fromLatin1(why);
        return nullptr;
    };
    QString id = uuidText(newUuid());
    std::optional<QUrl> url;
    const auto idText = storedjson::text(object.value(QStringLiteral("id")));
    if (!idText)
        return fail("\"id\" is missing or not text");
    id = *idText;
    const QJsonValue urlValue = object.value(QStringLiteral("url"));
    // An absent key and an explicit null both mean no URL, but a value that is present and
    // unreadable fails the read.
    if (!urlValue.isUndefined() && !urlValue.isNull()) {
        url = storedjson::url(urlValue);
        if (!url)
            return fail("\"url\" is not a URL");
    }
    const auto type = glintrow::json::wholeNumber(object.value(QStringLiteral("type")));
    if (!type)
        return fail("\"type\" is missing or not a whole number");
    // A value that isn't an array becomes an empty one here, and at() past the end yields an
    // undefined value, so both reads can precede the shape check below. [64, 48] passes; [64] and
    // [64, 48, 1] are refused.
    const QJsonArray size = object.value(QStringLiteral("size")).toArray();
    const auto width = glintrow::json::number(size.at(0));
    const auto height = glintrow::json::number(size.at(1));
    if (!object.value(QStringLiteral("size")).isArray() || size.size() != 2 || !width || !height)
        return fail("\"size\" is missing or not [width, height]");
    return std::make_unique<Favorite>(id, url, *type, QSizeF(*width, *height));
}

QString Favorite::pasteboardType()
{
    return QStringLiteral("application/octet-stream");
}

QByteArray Favorite::pasteboardData() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

QMimeData* Favorite::toMimeData() const
{
    // Created without an owner: the caller must delete it or hand it to something that takes it
    // over, such as a QDrag.
    auto* data = new QMimeData;
    data->setData(pasteboardType(), pasteboardData());
    return data;
}

QJsonObject VolumeInfo::toJson() const
{
    return QJsonObject{
        {QStringLiteral("volumeUUID"), volumeUUID},
        {QStringLiteral("volumeName"), volumeName},
        {QStringLiteral("volumePath"), absoluteString(volumePath)},
        {QStringLiteral("deviceModel"), deviceModel},
        {QStringLiteral("isWritable"), isWritable},
        {QStringLiteral("usbPortNumber"), usbPortNumber},
    };
}

std::optional<VolumeInfo> VolumeInfo::fromJson(const QJsonObject& o)
{
    const auto uuid = storedjson::text(o.value(QStringLiteral("volumeUUID")));
    const auto name = storedjson::text(o.value(QStringLiteral("volumeName")));
    const auto path = storedjson::url(o.value(QStringLiteral("volumePath")));
    const auto model = storedjson::text(o.value(QStringLiteral("deviceModel")));
    // Kept as a raw value so that isBool() can refuse 1 or "true", which toBool() would quietly
    // turn into false.
    const QJsonValue writable = o.value(QStringLiteral("isWritable"));
    const auto port = glintrow::json::wholeNumber(o.value(QStringLiteral("usbPortNumber")));
    // The range is tested before the narrowing cast, so a port of 2147483648 is refused rather
    // than wrapped to a negative number. The test for an empty port has to come before it is
    // dereferenced.
    if (!uuid || !name || !path || !model || !writable.isBool() || !port || *port < std::numeric_limits<qint32>::min()
        || *port > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return VolumeInfo{*uuid, *name, *path, *model, writable.toBool(), static_cast<qint32>(*port)};
}
