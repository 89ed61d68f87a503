/*
 * Converts log events to and from JSON objects, checks raw enum numbers and supplies the clock for
 * timestamps. toJson writes the fields directly, while fromJson reads them through an EventReader,
 * which keeps the first failure and its text. The required scalar fields are read first and
 * checked together, then the optional ones, then extras and source; an event is built only when
 * all of them passed. The id stays out of the JSON, so a decoded event gets a new one and
 * sameContent leaves it out of the comparison.
 */
#include "GlintrowKit/GlintrowEvent.h"

#include "GlintrowKit/JsonRead.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// Relies on enumerators that run from 0 to last without gaps, so a new enumerator also needs a
// higher last in its caller. For log levels last is 5: raw 5 gives Fatal, 6 and -1 give nullopt.
// The range is tested on the 64-bit value before the cast, so a huge number cannot be narrowed
// into a valid one.
template <typename E>
std::optional<E> enumFromRaw(qint64 raw, int last)
{
    if (raw < 0 || raw > last)
        return std::nullopt;
    return static_cast<E>(raw);
}

} // namespace

std::optional<GlintrowEventType> glintrowEventTypeFromRaw(qint64 raw)
{
    return enumFromRaw<GlintrowEventType>(raw, 2);
}
std::optional<GlintrowLogLevel> glintrowLogLevelFromRaw(qint64 raw)
{
    return enumFromRaw<GlintrowLogLevel>(raw, 5);
}
std::optional<GlintrowExtras> glintrowExtrasFromRaw(qint64 raw)
{
    return enumFromRaw<GlintrowExtras>(raw, 2);
}
std::optional<GlintrowLogSource> glintrowLogSourceFromRaw(qint64 raw)
{
    return enumFromRaw<GlintrowLogSource>(raw, 3);
}

QString glintrowLogLevelName(GlintrowLogLevel level)
{
    switch (level) {
    case GlintrowLogLevel::Trace:
        return QStringLiteral("Trace");
    case GlintrowLogLevel::Debug:
        return QStringLiteral("Debug");
    case GlintrowLogLevel::Info:
        return QStringLiteral("Info");
    case GlintrowLogLevel::Warning:
        return QStringLiteral("Warning");
    case GlintrowLogLevel::Error:
        return QStringLiteral("Error");
    case GlintrowLogLevel::Fatal:
        return QStringLiteral("Fatal");
    }
    // Reached only by a value outside the enum, which yields a null string.
    return QString();
}

// Converts Unix milliseconds to seconds and moves the origin to 2001: 978307201500 ms becomes
// 978307201.5 s, and the result is 1.5.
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

// Enums go out as their raw numbers, so changing an enumerator's value changes the JSON form. The
// id is left out.
QJsonObject GlintrowEvent::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("timestamp"), m_timestamp);
    o.insert(QStringLiteral("type"), static_cast<int>(m_type));
    o.insert(QStringLiteral("level"), static_cast<int>(m_level));
    o.insert(QStringLiteral("category"), m_category);
    o.insert(QStringLiteral("message"), m_message);
    // A context that is set but empty is written as an empty object, which keeps it distinct from
    // no context when read back.
    if (m_context) {
        QJsonObject context;
        for (auto it = m_context->cbegin(); it != m_context->cend(); ++it)
            context.insert(it.key(), it.value());
        o.insert(QStringLiteral("context"), context);
    }
    // Unset file, function and line leave their key out instead of writing null; fromJson accepts
    // either.
    if (m_file)
        o.insert(QStringLiteral("file"), *m_file);
    if (m_function)
        o.insert(QStringLiteral("function"), *m_function);
    if (m_line)
        o.insert(QStringLiteral("line"), QJsonValue(*m_line));
    // Written even when empty, because fromJson requires the key.
    QJsonArray extras;
    for (GlintrowExtras e : m_extras)
        extras.append(static_cast<int>(e));
    o.insert(QStringLiteral("extras"), extras);
    o.insert(QStringLiteral("source"), static_cast<int>(m_source));
    return o;
}

namespace {

// Reads the keys of one event object, remembering the first failure.
class EventReader {
public:
    // Keeps a reference to the object, which must outlive the reader. The error pointer may be
    // null; failures are then still tracked, without text.
    EventReader(const QJsonObject& object, QString* error) : m_object(object), m_error(error) {}

    bool failed() const { return m_failed; }

    // A key that must be present (not null).
    std::optional<QJsonValue> required(const char* key)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fail(QStringLiteral("Missing key \"%1\".").arg(QLatin1String(key)));
        return v;
    }

    // A key that may be missing or null (nullopt, no failure); present with the wrong type fails.
    std::optional<QJsonValue> optional(const char* key)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return v;
    }

    // Fails with the same "Wrong type" text whether the value is not a whole number or is a number
    // that fromRaw rejects, such as level 9.
    template <typename E>
    std::optional<E> enumValue(const QJsonValue& value, std::optional<E> (*fromRaw)(qint64), const char* key)
    {
        const auto raw = glintrow::json::wholeNumber(value);
        const auto e = raw ? fromRaw(*raw) : std::nullopt;
        return e ? e : wrongType(key);
    }

    std::optional<QString> string(const QJsonValue& value, const char* key)
    {
        return value.isString() ? std::optional<QString>(value.toString()) : wrongType(key);
    }

    template <typename T = QJsonValue>
    std::nullopt_t wrongType(const char* key)
    {
        return fail(QStringLiteral("Wrong type for key \"%1\".").arg(QLatin1String(key)));
    }

private:
    // Only the first failure writes the text; later ones leave it alone. Returning nullopt lets
    // callers fail and return in one expression.
    std::nullopt_t fail(const QString& text)
    {
        if (!m_failed && m_error)
            *m_error = text;
        m_failed = true;
        return std::nullopt;
    }

    const QJsonObject& m_object;
    QString* m_error;
    bool m_failed = false;
};

} // namespace

std::optional<GlintrowEvent> GlintrowEvent::fromJson(const QJsonObject& o, QString* error)
{
    using namespace glintrow::json;
    EventReader r(o, error);

    const auto timestampValue = r.required("timestamp");
    const auto timestamp = timestampValue ? number(*timestampValue) : std::nullopt;
    // The number helper does not report to the reader, so the failure is recorded here. A missing
    // key was already recorded by required.
    if (timestampValue && !timestamp)
        r.wrongType("timestamp");
    const auto typeValue = r.required("type");
    const auto type = typeValue ? r.enumValue(*typeValue, &glintrowEventTypeFromRaw, "type") : std::nullopt;
    const auto levelValue = r.required("level");
    const auto level = levelValue ? r.enumValue(*levelValue, &glintrowLogLevelFromRaw, "level") : std::nullopt;
    const auto categoryValue = r.required("category");
    const auto category = categoryValue ? r.string(*categoryValue, "category") : std::nullopt;
    const auto messageValue = r.required("message");
    const auto message = messageValue ? r.string(*messageValue, "message") : std::nullopt;
    // One check covers all five fields above, since each path that leaves one empty also records a
    // failure. That makes the dereferences at the end valid. With timestamp missing and level
    // wrong, the text names timestamp, which was read first.
    if (r.failed())
        return std::nullopt;

    std::optional<GlintrowContext> context;
    if (const auto v = r.optional("context")) {
        if (!v->isObject())
            return r.wrongType("context");
        GlintrowContext map;
        const QJsonObject c = v->toObject();
        for (auto it = c.begin(); it != c.end(); ++it) {
            // One value that is not text rejects the whole event instead of being dropped from the
            // map.
            if (!it.value().isString())
                return r.wrongType("context");
            map.insert(it.key(), it.value().toString());
        }
        context = std::move(map);
    }
    std::optional<QString> file;
    // The assignment inside the condition runs only when the key is present, so a missing key
    // leaves file unset and is no failure. On a wrong type, string has already recorded the
    // reason.
    if (const auto v = r.optional("file"); v && !(file = r.string(*v, "file")))
        return std::nullopt;
    std::optional<QString> function;
    if (const auto v = r.optional("function"); v && !(function = r.string(*v, "function")))
        return std::nullopt;
    std::optional<qint64> line;
    // Unlike string, wholeNumber records nothing, so wrongType has to be called here.
    if (const auto v = r.optional("line"); v && !(line = wholeNumber(*v)))
        return r.wrongType("line");

    const auto extrasValue = r.required("extras");
    if (!extrasValue)
        return std::nullopt;
    if (!extrasValue->isArray())
        return r.wrongType("extras");
    QVector<GlintrowExtras> extras;
    // An empty array is valid and gives no extras; one bad entry fails the event. Order and
    // duplicates are kept.
    for (const QJsonValue& item : extrasValue->toArray()) {
        const auto extra = r.enumValue(item, &glintrowExtrasFromRaw, "extras");
        if (!extra)
            return std::nullopt;
        extras.append(*extra);
    }
    const auto sourceValue = r.required("source");
    const auto source = sourceValue ? r.enumValue(*sourceValue, &glintrowLogSourceFromRaw, "source") : std::nullopt;
    // Either required or enumValue has recorded the reason by now.
    if (!source)
        return std::nullopt;

    return GlintrowEvent(QUuid::createUuid(), *timestamp, *type, *level, *category, *message, std::move(context),
                         std::move(file), std::move(function), line, std::move(extras), *source);
}

// Timestamps are compared exactly, with no tolerance. Extras must match in order as well, and an
// unset context differs from an empty one.
bool GlintrowEvent::sameContent(const GlintrowEvent& other) const
{
    return m_timestamp == other.m_timestamp && m_type == other.m_type && m_level == other.m_level
           && m_category == other.m_category && m_message == other.m_message && m_context == other.m_context
           && m_file == other.m_file && m_function == other.m_function && m_line == other.m_line
           && m_extras == other.m_extras && m_source == other.m_source;
}
