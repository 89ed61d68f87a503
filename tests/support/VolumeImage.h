#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// A small file system made in an image file and mounted on a private folder while the object lives, through a loop
// device where one can be set up. exFAT (a volume that folds case, and through FUSE gives no stable inode numbers) is
// mounted with exfat-fuse, also on the image file itself where no loop device can be had; ext4 (made with blocks of
// `ext4Block` bytes, 1 KiB unless given, 4,096 inodes and no blocks kept for root, so that its folders take blocks a
// file would) needs the loop device. Needs root, the tools of exfatprogs and exfat-fuse with /dev/fuse for exFAT,
// e2fsprogs for ext4 (all in scripts/install-deps.sh); where one is missing, mounted() is false and problem() says
// which.
class VolumeImage {
public:
    enum class Format { Exfat, Ext4 };

    explicit VolumeImage(Format format = Format::Exfat, qint64 bytes = 64 * 1024 * 1024, int ext4Block = 1024)
    {
        m_image = m_dir.filePath(QStringLiteral("volume.img"));
        m_mountPoint = m_dir.filePath(QStringLiteral("mnt"));
        const bool exfat = format == Format::Exfat;
        if (exfat && ::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_problem = QStringLiteral("no usable /dev/fuse");
            return;
        }
        const QString mkfsName = exfat ? QStringLiteral("mkfs.exfat") : QStringLiteral("mkfs.ext4");
        const QString mkfs = tool(mkfsName);
        const QString mount = exfat ? tool(QStringLiteral("mount.exfat-fuse")) : QStringLiteral("mount(2)");
        for (const QString& missing : {mkfs.isEmpty() ? mkfsName : QString(),
                                       mount.isEmpty() ? QStringLiteral("mount.exfat-fuse") : QString()}) {
            if (!missing.isEmpty()) {
                m_problem = missing + QStringLiteral(" is not installed");
                return;
            }
        }
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
            m_problem = QStringLiteral("cannot make the image file");
            return;
        }
        image.close();
        const QStringList mkfsArguments =
            exfat ? QStringList{m_image}
                  : QStringList{QStringLiteral("-q"),       QStringLiteral("-F"), QStringLiteral("-b"),
                                QString::number(ext4Block), QStringLiteral("-N"), QStringLiteral("4096"),
                                QStringLiteral("-m"),       QStringLiteral("0"),  m_image};
        if (!run(mkfs, mkfsArguments))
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
        if (exfat ? !run(mount, {device, m_mountPoint})
                  : ::mount(QFile::encodeName(device).constData(), QFile::encodeName(m_mountPoint).constData(), "ext4",
                            MS_NOSUID | MS_NODEV, nullptr)
                        != 0) {
            if (!exfat)
                m_problem = QStringLiteral("mounting the ext4 image failed (%1)")
                                .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~VolumeImage()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        if (!m_loop.isEmpty())
            QProcess::execute(tool(QStringLiteral("losetup")), {QStringLiteral("-d"), m_loop});
    }
    VolumeImage(const VolumeImage&) = delete;
    VolumeImage& operator=(const VolumeImage&) = delete;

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
