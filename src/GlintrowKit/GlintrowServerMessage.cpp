/*
 * Converts the messages that ask something of the application to and from one-key JSON envelopes.
 * toJson selects the payload writer by m_case, and encode makes text of the result. decode parses
 * text and passes it to fromJson, which turns the envelope's name into a case by its position and
 * decodes the body for that case. One case, requestDefaults, has no payload and takes a separate
 * route in both directions.
 */
#include "GlintrowKit/GlintrowServerMessage.h"

using namespace glintrow::coding;

namespace {

// Used for writing by index and for reading by position: Case::userDefaultsPatch is 5, and
// "userDefaultsPatch" stands at index 5. Inserting a name anywhere but at its enumerator's
// position would make messages decode as the wrong case.
const QStringList& caseNames()
{
    // Indexes follow GlintrowServerMessage::Case.
    static const QStringList names{QStringLiteral("ack"),
                                   QStringLiteral("error"),
                                   QStringLiteral("windowAsKeyRequest"),
                                   QStringLiteral("windowResizeRequest"),
                                   QStringLiteral("appearanceChangeRequest"),
                                   QStringLiteral("userDefaultsPatch"),
                                   QStringLiteral("languageChangeRequest"),
                                   QStringLiteral("requestDefaults")};
    return names;
}

} // namespace

// This and the factories below fix the pairing of case and payload type, on which the dereferences
// in toJson depend.
GlintrowServerMessage GlintrowServerMessage::ack(QString text)
{
    return {Case::ack, std::move(text)};
}
GlintrowServerMessage GlintrowServerMessage::error(QString text)
{
    return {Case::error, std::move(text)};
}
GlintrowServerMessage GlintrowServerMessage::windowAsKeyRequest(qint64 windowNumber)
{
    return {Case::windowAsKeyRequest, windowNumber};
}
GlintrowServerMessage GlintrowServerMessage::windowResizeRequest(WindowResizeRequest request)
{
    return {Case::windowResizeRequest, std::move(request)};
}
GlintrowServerMessage GlintrowServerMessage::appearanceChangeRequest(Appearance appearance)
{
    return {Case::appearanceChangeRequest, appearance};
}
GlintrowServerMessage GlintrowServerMessage::userDefaultsPatch(QList<PrefPatch> patches)
{
    return {Case::userDefaultsPatch, std::move(patches)};
}
GlintrowServerMessage GlintrowServerMessage::languageChangeRequest(QString language)
{
    return {Case::languageChangeRequest, std::move(language)};
}
GlintrowServerMessage GlintrowServerMessage::requestDefaults()
{
    // The empty alternative stands in for a payload, so the message holds no text, number or list.
    return {Case::requestDefaults, std::monostate()};
}

// The kind must be one of the enumerators, since it is used unchecked as a list index.
QString GlintrowServerMessage::caseName(Case kind)
{
    return caseNames().at(static_cast<qsizetype>(kind));
}

GlintrowResult<QJsonObject> GlintrowServerMessage::toJson() const
{
    const QString name = caseName(m_case);
    // The start of the path for payload writers that can fail; an error inside a patch list is
    // reported below userDefaultsPatch, _0.
    const Path path{name, QStringLiteral("_0")};
    switch (m_case) {
    case Case::ack:
    case Case::error:
    case Case::languageChangeRequest:
        return envelope(name, *text());
    case Case::windowAsKeyRequest:
        return envelope(name, QJsonValue(*windowNumber()));
    case Case::windowResizeRequest: {
        GLINTROW_TRY(json, resizeRequest()->toJson(path));
        return envelope(name, json);
    }
    case Case::appearanceChangeRequest:
        return envelope(name, encodeAppearance(*appearance()));
    case Case::userDefaultsPatch: {
        GLINTROW_TRY(json, PrefPatch::listToJson(*patches(), path));
        return envelope(name, json);
    }
    case Case::requestDefaults:
        // No "_0" entry is written here, unlike in the other cases.
        return emptyEnvelope(name);
    }
    return QJsonObject();
}

// A failure in toJson is passed on before any text is made.
GlintrowResult<QByteArray> GlintrowServerMessage::encode() const
{
    GLINTROW_TRY(json, toJson());
    return jsonText(json);
}

GlintrowResult<GlintrowServerMessage> GlintrowServerMessage::fromJson(const QJsonValue& value)
{
    GLINTROW_TRY(found, readEnvelope(value, caseNames(), {}));
    const auto kind = static_cast<Case>(found.index);
    // Must come before the lookup below: requestDefaults has index 7, while expected has seven
    // entries, 0 to 6, so expected.at would be out of range.
    if (kind == Case::requestDefaults)
        return requestDefaults(); // the body's contents are not read
    // Follows Case order up to languageChangeRequest. A new case with a payload needs its type
    // name at its own index.
    static const QStringList expected{QStringLiteral("String"),     QStringLiteral("String"),
                                      QStringLiteral("Int64"),      QStringLiteral("WindowResizeRequest"),
                                      QStringLiteral("Appearance"), QStringLiteral("Array<PrefPatch>"),
                                      QStringLiteral("String")};
    GLINTROW_TRY(body, payload(found, expected.at(found.index)));
    const Path path = appended(found.path, QStringLiteral("_0"));
    switch (kind) {
    case Case::ack:
    case Case::error:
    case Case::languageChangeRequest: {
        GLINTROW_TRY(text, readString(body, path));
        // The three text cases share this branch; kind keeps them apart, because their payloads
        // have the same type.
        return GlintrowServerMessage(kind, text);
    }
    case Case::windowAsKeyRequest: {
        GLINTROW_TRY(number, readInt64(body, path));
        return windowAsKeyRequest(number);
    }
    case Case::windowResizeRequest: {
        GLINTROW_TRY(request, WindowResizeRequest::fromJson(body, path));
        return windowResizeRequest(std::move(request));
    }
    case Case::appearanceChangeRequest: {
        GLINTROW_TRY(appearance, decodeAppearance(body, path));
        return appearanceChangeRequest(appearance);
    }
    case Case::userDefaultsPatch: {
        // The list is decoded as a whole, so a failure gives an error and no message.
        GLINTROW_TRY(list, PrefPatch::listFromJson(body, path));
        return userDefaultsPatch(std::move(list));
    }
    // Already handled above; listed so that the switch names every case.
    case Case::requestDefaults:
        break;
    }
    return requestDefaults();
}

// Text that does not parse and JSON of the wrong shape both come back as an error result, so
// callers have one place to check.
GlintrowResult<GlintrowServerMessage> GlintrowServerMessage::decode(QByteArrayView text)
{
    GLINTROW_TRY(json, parseJsonText(text));
    return fromJson(json);
}
