#pragma once

#include "support/FreeSpaceFill.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small file system of its own (tmpfs) mounted on a private folder while the object lives, to fill up for real.
// Mounting needs root (as `make test` runs); where it is not permitted, mounted() is false and problem() says why.
class SmallTmpfs {
public:
    // `more`: further mount options ("nr_inodes=50").
    explicit SmallTmpfs(qint64 bytes = 1024 * 1024, const QByteArray& more = {})
    {
        const QByteArray options =
            "size=" + QByteArray::number(bytes) + ",mode=0755" + (more.isEmpty() ? "" : "," + more);
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_problem = QStringLiteral("mounting a tmpfs is not permitted here (%1)")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& problem() const { return m_problem; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    qint64 freeBytes() const { return freeBytesAt(m_dir.path()); }
    // Takes space with the file "filler" until at most `leave` bytes are free (or none); whether it got there.
    bool fillLeaving(qint64 leave) { return ::fillLeaving(m_dir.path(), leave); }
    // Makes the file system read-only; whether that worked.
    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
               == 0;
    }
    // Gives back all the space "filler" took.
    void empty() { QFile::remove(filePath(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
};
