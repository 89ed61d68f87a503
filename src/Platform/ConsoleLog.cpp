#include "Platform/ConsoleLog.h"

#include <cerrno>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(quillmarshCategory, "quillmarsh", QtWarningMsg)

bool isWarningOrWorse(const QString& level)
{
    return level == QLatin1String("Warning") || level == QLatin1String("Error") || level == QLatin1String("Critical")
           || level == QLatin1String("Fatal");
}
} // namespace

const QLoggingCategory& ConsoleLog::category()
{
    return quillmarshCategory();
}

bool ConsoleLog::shows(const QString& level)
{
    if (isWarningOrWorse(level))
        return true;
    if (level == QLatin1String("Info"))
        return category().isInfoEnabled();
    return category().isDebugEnabled();
}

QByteArray ConsoleLog::line(const LogStore::Entry& entry)
{
    const QString level = entry.level.isEmpty() ? QStringLiteral("Debug") : entry.level;
    return QStringLiteral("quillmarsh: %1 [%2] %3\n").arg(level, entry.category, entry.message).toUtf8();
}

void ConsoleLog::write(const LogStore::Entry& entry)
{
    if (!shows(entry.level))
        return;
    const QByteArray bytes = line(entry);
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // no stderr to write to: the line stays in the store only
        at += written;
        left -= written;
    }
}
