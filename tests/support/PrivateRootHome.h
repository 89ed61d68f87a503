#pragma once

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A folder that stands in for root's own home during one run as root: the run goes into a mount namespace of its own
// in which this folder is mounted on /root, so that what the run keeps in its own home lands here and the machine's
// /root stays as it is. Needs root and unshare; usable() says whether the run can be wrapped so.
class PrivateRootHome {
public:
    PrivateRootHome() { ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700); }
    ~PrivateRootHome() { endSessionBuses(); }

    bool usable() const
    {
        return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty();
    }
    QString path() const { return m_dir.path(); }
    // The command a run goes through: it runs the rest of its arguments with this folder as /root.
    QStringList wrapper() const
    {
        return {QStringLiteral("unshare"),
                QStringLiteral("--mount"),
                QStringLiteral("--propagation"),
                QStringLiteral("private"),
                QStringLiteral("/bin/sh"),
                QStringLiteral("-c"),
                QStringLiteral("mount --bind \"$0\" /root && exec \"$@\""),
                m_dir.path()};
    }

    // The entries below `folder` (itself too) that do not belong to the user `uid`, a line each.
    static std::string notOwnedBy(const QString& folder, uid_t uid)
    {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList paths{folder};
        while (it.hasNext())
            paths.append(it.next());
        for (const QString& path : paths) {
            struct stat info {};
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != uid)
                found.append(path);
        }
        return found.join(QLatin1Char('\n')).toStdString();
    }

private:
    // Ends the session buses D-Bus started on demand for a run here: each address file it kept names its bus.
    void endSessionBuses() const
    {
        QDirIterator it(m_dir.path() + QStringLiteral("/.dbus/session-bus"), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : file.readAll().split('\n')) {
                bool number = false;
                const pid_t pid = line.startsWith("DBUS_SESSION_BUS_PID=") ? line.mid(21).toInt(&number) : 0;
                if (number && pid > 0)
                    ::kill(pid, SIGTERM);
            }
        }
    }

    QTemporaryDir m_dir;
};
