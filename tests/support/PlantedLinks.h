#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What a user may plant in their own folders for a run as root to follow: links to two files the user may not write,
// root's own in a folder of root's, and another user's private settings file (mode 0600) in that user's folder. Needs
// root (as `make test` runs); ready() is false elsewhere.
class PlantedLinks {
public:
    static constexpr uid_t otherUser = 1002;

    PlantedLinks()
    {
        m_ready =
            ::geteuid() == 0 && put(rootsFile(), "root's own file\n", 0, 0644)
            && put(othersFile(), "{\"format\":1,\"values\":{\"tc\":{\"data\":\"dGhlIG90aGVyIHVzZXIncyB0aWxlcw==\"}}}",
                   otherUser, 0600)
            && ::chown(QFile::encodeName(m_others.path()).constData(), otherUser, otherUser) == 0
            && ::chmod(QFile::encodeName(m_roots.path()).constData(), 0755) == 0; // as /etc: read by all
    }
    bool ready() const { return m_ready; }

    QString rootsFile() const { return m_roots.filePath(QStringLiteral("root-owned.conf")); }
    QString othersFile() const { return m_others.filePath(QStringLiteral("com.hollowreed.Quillmarsh.json")); }
    QStringList targets() const { return {rootsFile(), othersFile()}; }

    // Every entry of the two folders with its inode and bytes, a line each: what must stay as it is, nothing added.
    std::string snapshot() const
    {
        QStringList lines;
        for (const QString& folder : {m_roots.path(), m_others.path()}) {
            for (const QString& name :
                 QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
                const QString path = folder + QLatin1Char('/') + name;
                struct stat info {};
                ::lstat(QFile::encodeName(path).constData(), &info);
                QFile file(path);
                const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                lines.append(
                    QStringLiteral("%1 inode %2 owner %3 mode %4 sha256 %5")
                        .arg(path)
                        .arg(info.st_ino)
                        .arg(info.st_uid)
                        .arg(info.st_mode, 0, 8)
                        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())));
            }
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }

private:
    static bool put(const QString& path, const QByteArray& bytes, uid_t owner, mode_t mode)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
        f.close();
        const QByteArray name = QFile::encodeName(path);
        return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
    }

    QTemporaryDir m_roots;
    QTemporaryDir m_others;
    bool m_ready = false;
};
