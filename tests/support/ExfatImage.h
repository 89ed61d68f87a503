#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// A small exFAT file system (a volume that folds case, and through FUSE gives no stable inode numbers) made in an
// image file and mounted with exfat-fuse on a private folder while the object lives: through a loop device where one
// can be set up, else the image file itself. Needs root, /dev/fuse and the tools of exfatprogs and exfat-fuse (all
// in scripts/install-deps.sh); where one is missing, mounted() is false and problem() says which.
class ExfatImage {
public:
    ExfatImage()
    {
        m_image = m_dir.filePath(QStringLiteral("volume.img"));
        m_mountPoint = m_dir.filePath(QStringLiteral("mnt"));
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_problem = QStringLiteral("no usable /dev/fuse");
            return;
        }
        const QString mkfs = tool(QStringLiteral("mkfs.exfat"));
        const QString mount = tool(QStringLiteral("mount.exfat-fuse"));
        for (const QString& missing : {mkfs.isEmpty() ? QStringLiteral("mkfs.exfat") : QString(),
                                       mount.isEmpty() ? QStringLiteral("mount.exfat-fuse") : QString()}) {
            if (!missing.isEmpty()) {
                m_problem = missing + QStringLiteral(" is not installed");
                return;
            }
        }
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(64 * 1024 * 1024)) {
            m_problem = QStringLiteral("cannot make the image file");
            return;
        }
        image.close();
        if (!run(mkfs, {m_image}))
            return;
        if (!QDir().mkpath(m_mountPoint)) {
            m_problem = QStringLiteral("cannot make the mount point");
            return;
        }
        QString device = m_image;
        QString loop;
        if (const QString losetup = tool(QStringLiteral("losetup"));
            !losetup.isEmpty() && runOut(losetup, {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &loop))
            device = m_loop = loop.trimmed();
        if (!run(mount, {device, m_mountPoint}))
            return;
        m_mounted = true;
    }
    ~ExfatImage()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        if (!m_loop.isEmpty())
            QProcess::execute(tool(QStringLiteral("losetup")), {QStringLiteral("-d"), m_loop});
    }
    ExfatImage(const ExfatImage&) = delete;
    ExfatImage& operator=(const ExfatImage&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& problem() const { return m_problem; }
    QString path() const { return m_mountPoint; }

private:
    // A tool's full path (also where the caller's PATH leaves out the system's folders), or empty.
    static QString tool(const QString& name)
    {
        const QString found = QStandardPaths::findExecutable(name);
        return !found.isEmpty()
                   ? found
                   : QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    bool run(const QString& program, const QStringList& arguments) { return runOut(program, arguments, nullptr); }
    bool runOut(const QString& program, const QStringList& arguments, QString* out)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (out == nullptr) // a loop device that cannot be had is no failure: the image is mounted itself
                m_problem = QStringLiteral("%1 failed: %2")
                                .arg(program, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
            return false;
        }
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }

    QTemporaryDir m_dir;
    QString m_image;
    QString m_mountPoint;
    QString m_loop;
    bool m_mounted = false;
    QString m_problem;
};
