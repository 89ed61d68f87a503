/*
 * Passes each log line on to the shared logger and turns the events its tap reports into entries
 * of the process's log store. The first write() hooks up the tap, so callers need no setup step.
 */
#include "Services/Log.h"

#include "Platform/LogStore.h"

namespace {
void storeEvent(const GlintrowEvent& event)
{
    LogStore::Entry entry;
    // Shifts seconds since the logger's reference date to the Unix epoch; the cast then drops
    // fractions of a millisecond, so 12.3456 s becomes 12345 ms.
    entry.time = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>((event.timestamp() + kGlintrowReferenceDateOffset) * 1000.0), Qt::UTC);
    entry.category = event.category().isEmpty() ? QStringLiteral("Log") : event.category();
    entry.level = glintrowLogLevelName(event.level());
    // One arg() call: a message that itself holds "%1" (a file name, a percent-encoded URL) stays as it is.
    entry.message = QStringLiteral("%1 (%2:%3 %4)")
                        .arg(event.message(), event.file().value_or(QString()),
                             QString::number(event.line().value_or(0)), event.function().value_or(QString()));
    LogStore::shared().append(std::move(entry));
}
} // namespace

namespace quill::log {

void installLogStoreTap()
{
    GlintrowLogger2::setEventTap(&storeEvent);
}

void write(GlintrowLogLevel level, const QString& category, const QString& message, std::string_view file,
           const QString& function, qint64 line)
{
    // A local static is initialised once, even when threads race here, and before the line below
    // is logged.
    static const bool tapped = [] {
        installLogStoreTap();
        return true;
    }();
    (void)tapped;
    // The size is passed because callSiteFile() cuts the extension off a view: data() alone would
    // read on into it.
    GlintrowLogger2::shared().log(level, category, message, std::nullopt,
                                  QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())), function, line,
                                  {});
}

} // namespace quill::log
