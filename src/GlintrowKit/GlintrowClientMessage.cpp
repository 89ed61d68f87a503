/*
 * Turns each kind of client message into a one-key JSON envelope and back. Going out, encode calls
 * toJson, which picks the envelope name and the payload writer from m_case, and then makes text of
 * the object. Coming in, decode parses the text, and fromJson finds the case from the position of
 * its name, decodes the body and rebuilds the message. Both directions share caseNames and carry a
 * path that tells where in the JSON a bad value sits.
 */
#include "GlintrowKit/GlintrowClientMessage.h"

using namespace glintrow::coding;

namespace {

// The same list serves writing and reading: Case::windows is 5, so caseName takes entry 5, and a
// found index of 5 is cast back to Case::windows. A new case needs its name at the matching
// position here and its type name in fromJson's list.
const QStringList& caseNames()
{
    // Indexes follow GlintrowClientMessage::Case.
    static const QStringList names{QStringLiteral("ack"),         QStringLiteral("error"), QStringLiteral("log"),
                                   QStringLiteral("environment"), QStringLiteral("info"),  QStringLiteral("windows"),
                                   QStringLiteral("defaults")};
    return names;
}

GlintrowResult<QJsonValue> encodeEvent(const GlintrowEvent& event, const Path& path)
{
    // The timestamp is the event's one floating-point field: JSON cannot hold it when it is not finite.
    GLINTROW_TRY(timestamp, finiteNumber(event.timestamp(), appended(path, QStringLiteral("timestamp"))));
    // Only the check was wanted; toJson writes the event's own timestamp.
    Q_UNUSED(timestamp);
    return QJsonValue(event.toJson());
}

// GlintrowEvent::fromJson reports failure as plain text, so the text is wrapped here in a coding
// error at the event's path. The path stops at the event; the text names the key.
GlintrowResult<GlintrowEvent> decodeEvent(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(object, readObject(value, path));
    QString error;
    auto event = GlintrowEvent::fromJson(object, &error);
    if (!event)
        return dataCorrupted(path, error);
    return std::move(*event);
}

} // namespace

// Like the other factories below, takes its argument by value and moves it into the payload.
// Choosing case and payload type together here is what lets toJson dereference the accessors
// without a null check.
GlintrowClientMessage GlintrowClientMessage::ack(QString text)
{
    return {Case::ack, std::move(text)};
}
GlintrowClientMessage GlintrowClientMessage::error(QString text)
{
    return {Case::error, std::move(text)};
}
GlintrowClientMessage GlintrowClientMessage::log(GlintrowEvent event)
{
    return {Case::log, std::move(event)};
}
GlintrowClientMessage GlintrowClientMessage::environment(AppEnvironment environment)
{
    return {Case::environment, std::move(environment)};
}
GlintrowClientMessage GlintrowClientMessage::info(AppInfo info)
{
    return {Case::info, std::move(info)};
}
GlintrowClientMessage GlintrowClientMessage::windows(QList<AppWindow> windows)
{
    return {Case::windows, std::move(windows)};
}
GlintrowClientMessage GlintrowClientMessage::defaults(QList<PrefPatch> patches)
{
    return {Case::defaults, std::move(patches)};
}

QString GlintrowClientMessage::caseName(Case kind)
{
    return caseNames().at(static_cast<qsizetype>(kind));
}

GlintrowResult<QJsonObject> GlintrowClientMessage::toJson() const
{
    const QString name = caseName(m_case);
    // Mirrors the envelope's nesting, so a failure in the third window is reported under windows,
    // _0, index 2.
    const Path path{name, QStringLiteral("_0")};
    switch (m_case) {
    case Case::ack:
    case Case::error:
        return envelope(name, *text());
    case Case::log: {
        GLINTROW_TRY(json, encodeEvent(*event(), path));
        return envelope(name, json);
    }
    case Case::environment: {
        GLINTROW_TRY(json, appEnvironment()->toJson());
        return envelope(name, json);
    }
    case Case::info: {
        GLINTROW_TRY(json, appInfo()->toJson());
        return envelope(name, json);
    }
    case Case::windows: {
        QJsonArray out;
        const QList<AppWindow>& list = *appWindows();
        for (qsizetype i = 0; i < list.size(); ++i) {
            GLINTROW_TRY(json, list.at(i).toJson(appendedIndex(path, i)));
            out.append(json);
        }
        return envelope(name, out);
    }
    case Case::defaults: {
        GLINTROW_TRY(json, PrefPatch::listToJson(*patches(), path));
        return envelope(name, json);
    }
    }
    // Every enumerator returns inside the switch, so this is reached only by a value outside the
    // enum.
    return QJsonObject();
}

GlintrowResult<QByteArray> GlintrowClientMessage::encode() const
{
    GLINTROW_TRY(json, toJson());
    return jsonText(json);
}

GlintrowResult<GlintrowClientMessage> GlintrowClientMessage::fromJson(const QJsonValue& value)
{
    GLINTROW_TRY(found, readEnvelope(value, caseNames(), {}));
    const auto kind = static_cast<Case>(found.index);
    // Indexed by the same number as caseNames, so it needs one entry per case, in Case order; ack
    // and error each have their own "String".
    static const QStringList expected{QStringLiteral("String"),          QStringLiteral("String"),
                                      QStringLiteral("GlintrowEvent"),   QStringLiteral("AppEnvironment"),
                                      QStringLiteral("AppInfo"),         QStringLiteral("Array<AppWindow>"),
                                      QStringLiteral("Array<PrefPatch>")};
    GLINTROW_TRY(body, payload(found, expected.at(found.index)));
    const Path path = appended(found.path, QStringLiteral("_0"));
    switch (kind) {
    case Case::ack:
    case Case::error: {
        GLINTROW_TRY(text, readString(body, path));
        // Passing kind on lets ack and error share this branch and still come out as different
        // messages.
        return GlintrowClientMessage(kind, text);
    }
    case Case::log: {
        GLINTROW_TRY(event, decodeEvent(body, path));
        return log(std::move(event));
    }
    case Case::environment: {
        GLINTROW_TRY(environment, AppEnvironment::fromJson(body, path));
        // The class name is needed because the local variable environment hides the factory of
        // that name; info below has the same clash.
        return GlintrowClientMessage::environment(std::move(environment));
    }
    case Case::info: {
        GLINTROW_TRY(info, AppInfo::fromJson(body, path));
        return GlintrowClientMessage::info(std::move(info));
    }
    case Case::windows: {
        GLINTROW_TRY(items, readArray(body, path));
        QList<AppWindow> list;
        list.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            // One window that does not decode fails the whole message, so a shortened list is not
            // returned.
            GLINTROW_TRY(window, AppWindow::fromJson(items.at(i), appendedIndex(path, i)));
            list.append(std::move(window));
        }
        return windows(std::move(list));
    }
    case Case::defaults: {
        GLINTROW_TRY(list, PrefPatch::listFromJson(body, path));
        return defaults(std::move(list));
    }
    }
    return dataCorrupted({}, QStringLiteral("Unknown message."));
}

GlintrowResult<GlintrowClientMessage> GlintrowClientMessage::decode(QByteArrayView text)
{
    GLINTROW_TRY(json, parseJsonText(text));
    return fromJson(json);
}
