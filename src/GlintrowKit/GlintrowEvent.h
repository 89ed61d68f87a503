#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVector>

#include <optional>

// The record a log line travels in: built by the log call, held by the log bus, carried by the
// viewer's "log" message as JSON.

enum class GlintrowEventType : int { Log = 0, AppStarted = 1, AppExited = 2 };
enum class GlintrowLogLevel : int { Trace = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Fatal = 5 };
enum class GlintrowExtras : int { Highlight = 0, NewStart = 1, StackTrace = 2 };
enum class GlintrowLogSource : int { Stdout = 0, Stderr = 1, OSLog = 2, Log = 3 };

std::optional<GlintrowEventType> glintrowEventTypeFromRaw(qint64 raw);
std::optional<GlintrowLogLevel> glintrowLogLevelFromRaw(qint64 raw);
std::optional<GlintrowExtras> glintrowExtrasFromRaw(qint64 raw);
std::optional<GlintrowLogSource> glintrowLogSourceFromRaw(qint64 raw);
QString glintrowLogLevelName(GlintrowLogLevel level);

using GlintrowContext = QMap<QString, QString>;

// Seconds between 1970-01-01 and 2001-01-01 UTC, the reference date of the JSON form.
inline constexpr double kGlintrowReferenceDateOffset = 978307200.0;

// Seconds since 2001-01-01 00:00:00 UTC, with fraction.
double glintrowNow();

class GlintrowEvent {
public:
    GlintrowEvent(QUuid id, double timestamp, GlintrowEventType type, GlintrowLogLevel level, QString category,
                  QString message, std::optional<GlintrowContext> context, std::optional<QString> file,
                  std::optional<QString> function, std::optional<qint64> line, QVector<GlintrowExtras> extras,
                  GlintrowLogSource source);

    const QUuid& id() const { return m_id; }
    // Seconds since 2001-01-01 00:00:00 UTC.
    double timestamp() const { return m_timestamp; }
    GlintrowEventType type() const { return m_type; }
    GlintrowLogLevel level() const { return m_level; }
    const QString& category() const { return m_category; }
    const QString& message() const { return m_message; }
    const std::optional<GlintrowContext>& context() const { return m_context; }
    const std::optional<QString>& file() const { return m_file; }
    const std::optional<QString>& function() const { return m_function; }
    const std::optional<qint64>& line() const { return m_line; }
    const QVector<GlintrowExtras>& extras() const { return m_extras; }
    GlintrowLogSource source() const { return m_source; }

    QJsonObject toJson() const;
    // Fails (nullopt, with a reason in `error` when given) on a missing key, a wrong type or an out-of-range raw value.
    static std::optional<GlintrowEvent> fromJson(const QJsonObject& object, QString* error = nullptr);

    // Equal in every field but the id.
    bool sameContent(const GlintrowEvent& other) const;

private:
    QUuid m_id;
    double m_timestamp;
    GlintrowEventType m_type;
    GlintrowLogLevel m_level;
    QString m_category;
    QString m_message;
    std::optional<GlintrowContext> m_context;
    std::optional<QString> m_file;
    std::optional<QString> m_function;
    std::optional<qint64> m_line;
    QVector<GlintrowExtras> m_extras;
    GlintrowLogSource m_source;
};
