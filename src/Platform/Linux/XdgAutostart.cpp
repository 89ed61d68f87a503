#include "Platform/Linux/XdgAutostart.h"

#include "Platform/AtomicFile.h"
#include "Platform/DefaultsStore.h"
#include "Platform/OwnerRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

XdgAutostart::XdgAutostart(QString program, QString autostartDir)
    : m_program(std::move(program)), m_dir(std::move(autostartDir))
{
}

QString XdgAutostart::entryPath() const
{
    if (!m_dir.isEmpty())
        return m_dir + QLatin1Char('/') + fileName;
    const QString home = configHome();
    return home.isEmpty() ? QString() : home + QStringLiteral("/autostart/") + fileName;
}

QString XdgAutostart::escapeString(const QString& value)
{
    // A backslash first, so that the escapes written after it stay single.
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    escaped.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return escaped;
}

QString XdgAutostart::quoteExecArgument(const QString& argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The desktop file's own string escapes come on top, so that the value stays on its one line and adds no key.
    return escapeString(quoted);
}

QByteArray XdgAutostart::entry(const QString& program)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Quillmarsh\n");
    // A session skips an entry whose program is gone (the package removed) rather than failing to start it.
    text += QStringLiteral("TryExec=") + escapeString(program) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + quoteExecArgument(program) + QLatin1Char('\n');
    text += QStringLiteral("Icon=quillmarsh\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool XdgAutostart::isEnabled() const
{
    // The entry itself: a link at its place is not an entry of ours, whatever it leads to.
    struct stat info {};
    return ::lstat(QFile::encodeName(entryPath()).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool XdgAutostart::setEnabled(bool enabled, QString* error)
{
    const QString path = entryPath();
    // In another user's folders (a run as root with that user's HOME), with that user's rights: a link there leads
    // only where that user may write, and the entry is that user's.
    const OwnerRights rights(QFileInfo(path).absolutePath());
    if (!rights.taken()) {
        if (error)
            *error = QStringLiteral("the autostart folder lies in another user's folders, whose rights this run "
                                    "cannot take (%1)")
                         .arg(rights.problem());
        return false;
    }
    if (const std::optional<QString> others = othersMayLeadRootAstray(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("a run as root writes nothing where others may put a link, and %1").arg(*others);
        return false;
    }
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // Not an entry of ours: neither written through nor taken away.
        if (enabled && error)
            *error = QStringLiteral("%1 is a link, not a desktop entry of Quillmarsh's; remove it (rm %1) to let "
                                    "Quillmarsh start at login")
                         .arg(path);
        return !enabled;
    }
    if (!enabled) {
        if (!info.exists())
            return true;
        // Only our own entry goes: never a folder or anything else that happens to carry the name.
        if (info.isDir()) {
            if (error)
                *error = QStringLiteral("%1 is not a desktop entry").arg(path);
            return false;
        }
        if (!QFile::remove(path)) {
            if (error)
                *error = QStringLiteral("%1 could not be removed").arg(path);
            return false;
        }
        return true;
    }
    if (path.isEmpty() || !makeFolder(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("the autostart folder could not be made");
        return false;
    }
    return writeFileAtomically(path, entry(m_program), error);
}
