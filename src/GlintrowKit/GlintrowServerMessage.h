/*
 * Carries one viewer message as a case tag plus a single payload held in a variant. The private
 * constructor leaves the static functions as the way in: one per case for building, fromJson and
 * decode for reading. A receiver looks at kind() first and then asks for the payload. Several
 * cases store the same payload type, so the payload alone does not identify the message.
 */
#pragma once

#include "GlintrowKit/AppWindow.h"
#include "GlintrowKit/Appearance.h"
#include "GlintrowKit/Coding.h"
#include "GlintrowKit/PrefPatch.h"

#include <QList>
#include <QString>

#include <variant>

// A message from the desktop log viewer to the application. JSON form: {"<case>": {"_0": payload}}, and
// {"requestDefaults": {}}.
class GlintrowServerMessage {
public:
    enum class Case {
        ack,
        error,
        windowAsKeyRequest,
        windowResizeRequest,
        appearanceChangeRequest,
        userDefaultsPatch,
        languageChangeRequest,
        requestDefaults,
    };

    static GlintrowServerMessage ack(QString text);
    static GlintrowServerMessage error(QString text);
    static GlintrowServerMessage windowAsKeyRequest(qint64 windowNumber);
    static GlintrowServerMessage windowResizeRequest(WindowResizeRequest request);
    static GlintrowServerMessage appearanceChangeRequest(Appearance appearance);
    static GlintrowServerMessage userDefaultsPatch(QList<PrefPatch> patches);
    static GlintrowServerMessage languageChangeRequest(QString language);
    static GlintrowServerMessage requestDefaults();

    Case kind() const { return m_case; }
    static QString caseName(Case kind);

    // The payload of the matching case; null for any other case.
    const QString* text() const { return std::get_if<QString>(&m_payload); } // ack, error, languageChangeRequest
    // These accessors look at the type held, not at m_case. The pointer leads into this message,
    // so it must not outlive the message or an assignment to it.
    const qint64* windowNumber() const { return std::get_if<qint64>(&m_payload); }
    const WindowResizeRequest* resizeRequest() const { return std::get_if<WindowResizeRequest>(&m_payload); }
    const Appearance* appearance() const { return std::get_if<Appearance>(&m_payload); }
    const QList<PrefPatch>* patches() const { return std::get_if<QList<PrefPatch>>(&m_payload); }

    GlintrowResult<QJsonObject> toJson() const;
    GlintrowResult<QByteArray> encode() const;
    // Outside input: fails with a coding error, never with a partial message.
    static GlintrowResult<GlintrowServerMessage> fromJson(const QJsonValue& value);
    static GlintrowResult<GlintrowServerMessage> decode(QByteArrayView text);

private:
    using Payload = std::variant<std::monostate, QString, qint64, WindowResizeRequest, Appearance, QList<PrefPatch>>;
    // Stores the pair as given, without checking that the payload fits the kind; whoever calls it
    // has to match them.
    GlintrowServerMessage(Case kind, Payload payload) : m_case(kind), m_payload(std::move(payload)) {}

    Case m_case;
    Payload m_payload;
};
