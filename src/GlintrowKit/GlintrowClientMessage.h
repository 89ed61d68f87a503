/*
 * Holds one message as a case tag plus a variant payload. Messages are built by the static
 * factories or by decoding, and both end in the private constructor. Callers look at kind, then
 * use the accessor for that case. The tag cannot be derived from the payload, because ack and
 * error both carry a QString.
 */
#pragma once

#include "GlintrowKit/AppEnvironment.h"
#include "GlintrowKit/AppInfo.h"
#include "GlintrowKit/AppWindow.h"
#include "GlintrowKit/Coding.h"
#include "GlintrowKit/GlintrowEvent.h"
#include "GlintrowKit/PrefPatch.h"

#include <QList>
#include <QString>

#include <variant>

// A message from the application to the desktop log viewer. JSON form: {"<case>": {"_0": payload}}.
class GlintrowClientMessage {
public:
    // The values count from 0 and serve as indexes into the name lists used for coding, so
    // reordering them means reordering those lists too.
    enum class Case { ack, error, log, environment, info, windows, defaults };

    static GlintrowClientMessage ack(QString text);
    static GlintrowClientMessage error(QString text);
    static GlintrowClientMessage log(GlintrowEvent event);
    static GlintrowClientMessage environment(AppEnvironment environment);
    static GlintrowClientMessage info(AppInfo info);
    static GlintrowClientMessage windows(QList<AppWindow> windows);
    static GlintrowClientMessage defaults(QList<PrefPatch> patches);

    Case kind() const { return m_case; }
    static QString caseName(Case kind);

    // The payload of the matching case; null for any other case.
    const QString* text() const { return std::get_if<QString>(&m_payload); } // ack, error
    // Points into this message, so the pointer must not outlive it.
    const GlintrowEvent* event() const { return std::get_if<GlintrowEvent>(&m_payload); }
    const AppEnvironment* appEnvironment() const { return std::get_if<AppEnvironment>(&m_payload); }
    const AppInfo* appInfo() const { return std::get_if<AppInfo>(&m_payload); }
    const QList<AppWindow>* appWindows() const { return std::get_if<QList<AppWindow>>(&m_payload); }
    const QList<PrefPatch>* patches() const { return std::get_if<QList<PrefPatch>>(&m_payload); }

    GlintrowResult<QJsonObject> toJson() const;
    GlintrowResult<QByteArray> encode() const;
    // Outside input: fails with a coding error, never with a partial message.
    static GlintrowResult<GlintrowClientMessage> fromJson(const QJsonValue& value);
    static GlintrowResult<GlintrowClientMessage> decode(QByteArrayView text);

private:
    using Payload = std::variant<QString, GlintrowEvent, AppEnvironment, AppInfo, QList<AppWindow>, QList<PrefPatch>>;
    // Does not check that kind and payload belong together; callers must pass a matching pair.
    GlintrowClientMessage(Case kind, Payload payload) : m_case(kind), m_payload(std::move(payload)) {}

    Case m_case;
    Payload m_payload;
};
