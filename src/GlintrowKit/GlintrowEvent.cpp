#include "GlintrowKit/GlintrowEvent.h"

#include "GlintrowKit/JsonRead.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

template <typename E>
std::optional<E> enumFromRaw(qint64 raw, int last)
{
    if (raw < 0 || raw > last)
        return std::nullopt;
    return static_cast<E>(raw);
}

QString fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return text;
}

} // namespace

std::optional<GlintrowEventType> glintrowEventTypeFromRaw(qint64 raw) { return enumFromRaw<GlintrowEventType>(raw, 2); }
std::optional<GlintrowLogLevel> glintrowLogLevelFromRaw(qint64 raw) { return enumFromRaw<GlintrowLogLevel>(raw, 5); }
std::optional<GlintrowExtras> glintrowExtrasFromRaw(qint64 raw) { return enumFromRaw<GlintrowExtras>(raw, 2); }
std::optional<GlintrowLogSource> glintrowLogSourceFromRaw(qint64 raw) { return enumFromRaw<GlintrowLogSource>(raw, 3); }

QString glintrowLogLevelName(GlintrowLogLevel level)
{
    switch (level) {
    case GlintrowLogLevel::Trace: return QStringLiteral("Trace");
    case GlintrowLogLevel::Debug: return QStringLiteral("Debug");
    case GlintrowLogLevel::Info: return QStringLiteral("Info");
    case GlintrowLogLevel::Warning: return QStringLiteral("Warning");
    case GlintrowLogLevel::Error: return QStringLiteral("Error");
    case GlintrowLogLevel::Fatal: return QStringLiteral("Fatal");
    }
    return QString();
}

double glintrowNow()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kGlintrowReferenceDateOffset;
}

GlintrowEvent::GlintrowEvent(QUuid id, double timestamp, GlintrowEventType type, GlintrowLogLevel level,
                             QString category, QString message, std::optional<GlintrowContext> context,
                             std::optional<QString> file, std::optional<QString> function, std::optional<qint64> line,
                             QVector<GlintrowExtras> extras, GlintrowLogSource source)
    : m_id(id), m_timestamp(timestamp), m_type(type), m_level(level), m_category(std::move(category)),
      m_message(std::move(message)), m_context(std::move(context)), m_file(std::move(file)),
      m_function(std::move(function)), m_line(line), m_extras(std::move(extras)), m_source(source)
{
}

QJsonObject GlintrowEvent::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("timestamp"), m_timestamp);
    o.insert(QStringLiteral("type"), static_cast<int>(m_type));
    o.insert(QStringLiteral("level"), static_cast<int>(m_level));
    o.insert(QStringLiteral("category"), m_category);
    o.insert(QStringLiteral("message"), m_message);
    if (m_context) {
        QJsonObject context;
        for (auto it = m_context->cbegin(); it != m_context->cend(); ++it)
            context.insert(it.key(), it.value());
        o.insert(QStringLiteral("context"), context);
    }
    if (m_file)
        o.insert(QStringLiteral("file"), *m_file);
    if (m_function)
        o.insert(QStringLiteral("function"), *m_function);
    if (m_line)
        o.insert(QStringLiteral("line"), QJsonValue(*m_line));
    QJsonArray extras;
    for (GlintrowExtras e : m_extras)
        extras.append(static_cast<int>(e));
    o.insert(QStringLiteral("extras"), extras);
    o.insert(QStringLiteral("source"), static_cast<int>(m_source));
    return o;
}

std::optional<GlintrowEvent> GlintrowEvent::fromJson(const QJsonObject& o, QString* error)
{
    using namespace glintrow::json;
    auto required = [&](const char* key) -> std::optional<QJsonValue> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            fail(error, QStringLiteral("Missing key \"%1\".").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return v;
    };
    auto wrongType = [&](const char* key) {
        fail(error, QStringLiteral("Wrong type for key \"%1\".").arg(QLatin1String(key)));
        return std::nullopt;
    };
    auto present = [&](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return !(v.isUndefined() || v.isNull());
    };

    const auto timestampValue = required("timestamp");
    if (!timestampValue)
        return std::nullopt;
    const auto timestamp = number(*timestampValue);
    if (!timestamp)
        return wrongType("timestamp");

    const auto typeValue = required("type");
    if (!typeValue)
        return std::nullopt;
    const auto typeRaw = wholeNumber(*typeValue);
    const auto type = typeRaw ? glintrowEventTypeFromRaw(*typeRaw) : std::nullopt;
    if (!type)
        return wrongType("type");

    const auto levelValue = required("level");
    if (!levelValue)
        return std::nullopt;
    const auto levelRaw = wholeNumber(*levelValue);
    const auto level = levelRaw ? glintrowLogLevelFromRaw(*levelRaw) : std::nullopt;
    if (!level)
        return wrongType("level");

    const auto categoryValue = required("category");
    if (!categoryValue)
        return std::nullopt;
    if (!categoryValue->isString())
        return wrongType("category");

    const auto messageValue = required("message");
    if (!messageValue)
        return std::nullopt;
    if (!messageValue->isString())
        return wrongType("message");

    std::optional<GlintrowContext> context;
    if (present("context")) {
        const QJsonValue v = o.value(QStringLiteral("context"));
        if (!v.isObject())
            return wrongType("context");
        GlintrowContext map;
        const QJsonObject c = v.toObject();
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (!it.value().isString())
                return wrongType("context");
            map.insert(it.key(), it.value().toString());
        }
        context = std::move(map);
    }
    std::optional<QString> file;
    if (present("file")) {
        const QJsonValue v = o.value(QStringLiteral("file"));
        if (!v.isString())
            return wrongType("file");
        file = v.toString();
    }
    std::optional<QString> function;
    if (present("function")) {
        const QJsonValue v = o.value(QStringLiteral("function"));
        if (!v.isString())
            return wrongType("function");
        function = v.toString();
    }
    std::optional<qint64> line;
    if (present("line")) {
        line = wholeNumber(o.value(QStringLiteral("line")));
        if (!line)
            return wrongType("line");
    }

    const auto extrasValue = required("extras");
    if (!extrasValue)
        return std::nullopt;
    if (!extrasValue->isArray())
        return wrongType("extras");
    QVector<GlintrowExtras> extras;
    for (const QJsonValue& item : extrasValue->toArray()) {
        const auto raw = wholeNumber(item);
        const auto extra = raw ? glintrowExtrasFromRaw(*raw) : std::nullopt;
        if (!extra)
            return wrongType("extras");
        extras.append(*extra);
    }

    const auto sourceValue = required("source");
    if (!sourceValue)
        return std::nullopt;
    const auto sourceRaw = wholeNumber(*sourceValue);
    const auto source = sourceRaw ? glintrowLogSourceFromRaw(*sourceRaw) : std::nullopt;
    if (!source)
        return wrongType("source");

    return GlintrowEvent(QUuid::createUuid(), *timestamp, *type, *level, categoryValue->toString(),
                         messageValue->toString(), std::move(context), std::move(file), std::move(function), line,
                         std::move(extras), *source);
}

bool GlintrowEvent::sameContent(const GlintrowEvent& other) const
{
    return m_timestamp == other.m_timestamp && m_type == other.m_type && m_level == other.m_level
        && m_category == other.m_category && m_message == other.m_message && m_context == other.m_context
        && m_file == other.m_file && m_function == other.m_function && m_line == other.m_line
        && m_extras == other.m_extras && m_source == other.m_source;
}
