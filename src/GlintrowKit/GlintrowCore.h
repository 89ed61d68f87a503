#pragma once

#include "GlintrowKit/GlintrowEvent.h"
#include "GlintrowKit/GlintrowRuntime.h"
#include "GlintrowKit/LogBus.h"

#include <memory>
#include <optional>

// The log kit's root object: one per process, created by the first log call.
class GlintrowCore {
public:
    static GlintrowCore& shared();
    // Whether the single instance exists yet (for tests of first use).
    static bool exists();

    bool started() const { return m_started; }
    NetworkService& net() { return m_net; }
    LogBus<GlintrowEvent>& logBus() { return m_logBus; }
    int taskCount() const { return 0; }
    const std::unique_ptr<RelevantNotifications>& relevantNotifications() const { return m_relevantNotifications; }

private:
    GlintrowCore();
    bool m_started = false;
    NetworkService m_net;
    LogBus<GlintrowEvent> m_logBus;
    std::unique_ptr<RelevantNotifications> m_relevantNotifications;
};

// Receives every event the log call makes, besides the bus (the program's in-process log store hooks in here).
using GlintrowEventTap = void (*)(const GlintrowEvent&);

// The log call of the whole program.
class GlintrowLogger2 {
public:
    static GlintrowLogger2& shared();

    void log(GlintrowLogLevel level, const QString& category, const QString& message,
             const std::optional<GlintrowContext>& context, const QString& file, const QString& function, qint64 line,
             const QVector<GlintrowExtras>& extras) const;
    void log(GlintrowLogLevel level, const QString& category, bool message,
             const std::optional<GlintrowContext>& context, const QString& file, const QString& function, qint64 line,
             const QVector<GlintrowExtras>& extras) const;

    static void setEventTap(GlintrowEventTap tap);

private:
    GlintrowLogger2() = default;
};
