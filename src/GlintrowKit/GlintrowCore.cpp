/*
 * Creates the log kit's shared objects on first use and carries each log call from its arguments
 * to the bus. The text overload of log builds the event, shows it to the tap if one is set, and
 * then moves it onto the core's bus.
 */
#include "GlintrowKit/GlintrowCore.h"

#include <atomic>

namespace {
// Kept outside the core so that exists can answer without creating it.
std::atomic<bool> g_coreExists{false};
std::atomic<GlintrowEventTap> g_tap{nullptr};
} // namespace

GlintrowCore::GlintrowCore() : m_logBus(1000)
{
    g_coreExists = true;
}

GlintrowCore& GlintrowCore::shared()
{
    static GlintrowCore core;
    return core;
}

bool GlintrowCore::exists()
{
    return g_coreExists;
}

GlintrowLogger2& GlintrowLogger2::shared()
{
    static GlintrowLogger2 logger;
    return logger;
}

void GlintrowLogger2::setEventTap(GlintrowEventTap tap)
{
    g_tap = tap;
}

void GlintrowLogger2::log(GlintrowLogLevel level, const QString& category, const QString& message,
                          const std::optional<GlintrowContext>& context, const QString& file, const QString& function,
                          qint64 line, const QVector<GlintrowExtras>& extras) const
{
    // The event is complete (and timestamped) before it is handed on; putting it on the bus never waits on I/O.
    GlintrowEvent event(QUuid::createUuid(), glintrowNow(), GlintrowEventType::Log, level, category, message, context,
                        file, function, line, extras, GlintrowLogSource::Log);
    // Loaded once, so the null test and the call use the same pointer even if setEventTap runs in
    // between. The tap runs on the caller's thread, before the event is moved away below.
    if (GlintrowEventTap tap = g_tap.load())
        tap(event);
    GlintrowCore::shared().logBus().yield(std::move(event));
}

void GlintrowLogger2::log(GlintrowLogLevel level, const QString& category, bool message,
                          const std::optional<GlintrowContext>& context, const QString& file, const QString& function,
                          qint64 line, const QVector<GlintrowExtras>& extras) const
{
    log(level, category, message ? QStringLiteral("true") : QStringLiteral("false"), context, file, function, line,
        extras);
}
