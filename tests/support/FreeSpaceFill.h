#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

// What the file system holding `folder` has free for the caller, in bytes.
inline qint64 freeBytesAt(const QString& folder)
{
    struct statvfs info {};
    ::statvfs(QFile::encodeName(folder).constData(), &info);
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

// Takes space with the file "filler" in `folder` until at most `leave` bytes are free (or none); whether it got there.
inline bool fillLeaving(const QString& folder, qint64 leave)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const QByteArray page(4096, 'f');
    for (qint64 free = freeBytesAt(folder); free > leave; free = freeBytesAt(folder)) {
        if (::write(fd, page.constData(), static_cast<size_t>(std::min<qint64>(page.size(), free - leave))) <= 0)
            break;
    }
    ::close(fd);
    return freeBytesAt(folder) <= leave;
}
