#include "Platform/ConsoleLog.h"

#include <cerrno>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(quillmarshCategory, "quillmarsh", QtWarningMsg)

// The text with every control character written out as an escape (\n, \r, \t, \e, else \xNN): what reaches a
// terminal or the journal is one line that cannot move the cursor, clear the screen, set a title or start a line
// of its own.
QString withControlsEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const bool control = code < 0x20 || (code >= 0x7f && code <= 0x9f);
        if (!control) {
            out.append(c);
            continue;
        }
        switch (code) {
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        case 0x1b:
            out.append(QLatin1String("\\e"));
            break;
        default:
            out.append(QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0')));
        }
    }
    return out;
}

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
    return QStringLiteral("quillmarsh: %1 [%2] %3\n")
        .arg(level, entry.category, withControlsEscaped(entry.message))
        .toUtf8();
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
