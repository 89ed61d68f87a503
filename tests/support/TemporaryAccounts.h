#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Users and groups made for one test in the machine's user database (groupadd, useradd), and removed again when the
// object ends. Their numbers are chosen among those that have no name when they are made, far from the ones people
// and other tests use, so that the test assumes nothing of which numbers have names on the machine. Accounts left by a
// test that was killed (their names carry its process id) are removed by the next one. Needs root and the shadow
// tools; usable() is false elsewhere.
class TemporaryAccounts {
public:
    TemporaryAccounts() { removeLeftovers(); }
    ~TemporaryAccounts()
    {
        for (auto it = m_users.rbegin(); it != m_users.rend(); ++it)
            run(QStringLiteral("userdel"), {*it});
        for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
            run(QStringLiteral("groupdel"), {*it});
    }
    TemporaryAccounts(const TemporaryAccounts&) = delete;
    TemporaryAccounts& operator=(const TemporaryAccounts&) = delete;

    static bool usable()
    {
        return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("groupadd")).isEmpty();
    }

    // A number that is neither a user's nor a group's by name now.
    static uid_t namelessId()
    {
        for (;;) {
            const auto id = static_cast<uid_t>(kFirst + QRandomGenerator::global()->bounded(kRange));
            if (!::getpwuid(id) && !::getgrgid(static_cast<gid_t>(id)))
                return id;
        }
    }

    // A new group; nullopt where it could not be made.
    std::optional<gid_t> addGroup()
    {
        const QString name = nextName(QStringLiteral("g"));
        for (int attempt = 0; attempt < 5; ++attempt) {
            const gid_t gid = namelessId();
            if (run(QStringLiteral("groupadd"), {QStringLiteral("-g"), QString::number(gid), name})) {
                m_groups.push_back(name);
                return gid;
            }
        }
        return std::nullopt;
    }

    // A new user with the primary group `primary` and the supplementary groups `others`, without a home folder of its
    // own; nullopt where it could not be made.
    std::optional<uid_t> addUser(gid_t primary, const std::vector<gid_t>& others = {})
    {
        const QString name = nextName(QStringLiteral("u"));
        QStringList supplementary;
        for (const gid_t gid : others)
            supplementary << QString::number(gid);
        for (int attempt = 0; attempt < 5; ++attempt) {
            const uid_t uid = namelessId();
            // -l: no lastlog entry (its file would grow to the size the number says); -N: no group of its own.
            QStringList arguments{QStringLiteral("-l"),
                                  QStringLiteral("-M"),
                                  QStringLiteral("-N"),
                                  QStringLiteral("-s"),
                                  QStringLiteral("/usr/sbin/nologin"),
                                  QStringLiteral("-u"),
                                  QString::number(uid),
                                  QStringLiteral("-g"),
                                  QString::number(primary)};
            if (!supplementary.isEmpty())
                arguments << QStringLiteral("-G") << supplementary.join(QLatin1Char(','));
            if (run(QStringLiteral("useradd"), arguments << name)) {
                m_users.push_back(name);
                return uid;
            }
        }
        return std::nullopt;
    }

private:
    static constexpr quint32 kFirst = 3100000;
    static constexpr quint32 kRange = 800000;
    static inline const QString kPrefix = QStringLiteral("qmt");

    QString nextName(const QString& kind)
    {
        return QStringLiteral("%1%2%3x%4").arg(kPrefix, kind).arg(::getpid()).arg(++m_made);
    }

    // Runs a tool of the shadow suite, again while another holds the database's lock; whether it succeeded.
    static bool run(const QString& tool, const QStringList& arguments)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            QProcess process;
            process.start(tool, arguments);
            if (!process.waitForFinished(30000))
                return false;
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                return true;
            // 10: the database's lock is held by another (groupadd and useradd say so alike).
            if (process.exitCode() != 10 && !process.readAllStandardError().contains("lock"))
                return false;
            ::usleep(200000);
        }
        return false;
    }

    // Removes the accounts of tests whose process no longer runs: "qmt" + kind + pid + "x" + count.
    static void removeLeftovers()
    {
        if (!usable())
            return;
        std::vector<std::pair<QString, bool>> found; // name, whether a user
        ::setpwent();
        while (const passwd* user = ::getpwent())
            found.emplace_back(QString::fromLocal8Bit(user->pw_name), true);
        ::endpwent();
        ::setgrent();
        while (const group* entry = ::getgrent())
            found.emplace_back(QString::fromLocal8Bit(entry->gr_name), false);
        ::endgrent();
        for (const bool users : {true, false}) {
            for (const auto& [name, isUser] : found) {
                if (isUser != users || !name.startsWith(kPrefix) || name.size() < 6)
                    continue;
                const qsizetype x = name.indexOf(QLatin1Char('x'), 4);
                bool number = false;
                const qint64 pid = name.mid(4, x - 4).toLongLong(&number);
                if (x < 0 || !number || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
                    continue;
                run(users ? QStringLiteral("userdel") : QStringLiteral("groupdel"), {name});
            }
        }
    }

    std::vector<QString> m_users;
    std::vector<QString> m_groups;
    int m_made = 0;
};
