#pragma once

#include "GlintrowKit/GlintrowEvent.h"
#include "GlintrowKit/LogBus.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The objects with which the log kit would reach a desktop log viewer. In this program none of them opens a
// connection: they hold their initial state for the life of the process.

struct AppWindow;

struct GlintrowConfig {
    GlintrowConfig(bool stdoutLines, bool stderrLines, bool systemLogLines)
        : collectStdout(stdoutLines), collectStderr(stderrLines), collectOSLogs(systemLogLines)
    {
    }
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8085;
    bool collectStdout;
    bool collectStderr;
    bool collectOSLogs;
};

class NetworkService {
public:
    NetworkService() = default;
    NetworkService(const NetworkService&) = delete;
    NetworkService& operator=(const NetworkService&) = delete;

    bool hasConnection() const { return m_hasConnection; }
    bool isReady() const { return m_isReady; }
    const QByteArray& buffer() const { return m_buffer; }
    const QList<QByteArray>& pendingSends() const { return m_pendingSends; }

private:
    bool m_hasConnection = false;
    bool m_isReady = false;
    QByteArray m_buffer;
    QList<QByteArray> m_pendingSends;
};

class LogStream {
public:
    LogStream() : m_events(1000) {}
    int maxBufferSize() const { return m_maxBufferSize; }
    bool isStopped() const { return m_isStopped; }
    bool hasConnection() const { return false; }
    LogBus<GlintrowEvent>& events() { return m_events; }

private:
    LogBus<GlintrowEvent> m_events;
    int m_maxBufferSize = 1000;
    bool m_isStopped = false;
};

class OSLogSink {
public:
    double interval = 0;
};

class StdSink {
public:
    bool stopped = false;
};

// The older logger: one per process, made on first use, used by nothing.
class GlintrowLogger {
public:
    static GlintrowLogger& shared();
    LogStream& logStream() { return m_logStream; }
    const std::optional<OSLogSink>& osLogSink() const { return m_osLogSink; }
    const std::optional<StdSink>& stdSink() const { return m_stdSink; }

private:
    GlintrowLogger() = default;
    LogStream m_logStream;
    std::optional<OSLogSink> m_osLogSink;
    std::optional<StdSink> m_stdSink;
};

// Holds subscriptions and cancels each of them exactly once when released.
class RelevantNotifications {
public:
    RelevantNotifications() = default;
    RelevantNotifications(const RelevantNotifications&) = delete;
    RelevantNotifications& operator=(const RelevantNotifications&) = delete;
    ~RelevantNotifications();

    void add(QMetaObject::Connection connection) { m_notifications.append(connection); }
    std::function<void(const QList<AppWindow>&)> onAppWindowsResized;

private:
    QList<QMetaObject::Connection> m_notifications;
};

class AppearanceControl {};
class LanguageControl {};
class GlintrowUserDefaults {};

class GlintrowUI : public QObject {
    Q_OBJECT
public:
    static GlintrowUI& shared();

private:
    GlintrowUI() = default;
};

namespace Glintrow {
}

// Readers of a bundle's information dictionary: the text under the key, or "⚠️" when the bundle has no dictionary,
// the key is missing or its value is not text.
QString glintrowBundleName(const QVariantMap* info);
QString glintrowBundleDisplayName(const QVariantMap* info);
QString glintrowBundleDevelopmentRegion(const QVariantMap* info);
QString glintrowBundleIdentifier(const QVariantMap* info);
QString glintrowBundleCopyright(const QVariantMap* info);
QString glintrowBundleVersion(const QVariantMap* info);
QString glintrowBundleShortVersion(const QVariantMap* info);
