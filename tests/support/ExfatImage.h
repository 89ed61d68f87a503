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
        for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
                && QStandardPaths::findExecutable(QString::fromLatin1(tool),
                                                  {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                       .isEmpty()) {
                m_problem = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
                return;
            }
        }
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(64 * 1024 * 1024)) {
            m_problem = QStringLiteral("cannot make the image file");
            return;
        }
        image.close();
        if (!run(QStringLiteral("mkfs.exfat"), {m_image}))
            return;
        if (!QDir().mkpath(m_mountPoint)) {
            m_problem = QStringLiteral("cannot make the mount point");
            return;
        }
        QString device = m_image;
        QString loop;
        if (runOut(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &loop))
            device = m_loop = loop.trimmed();
        if (!run(QStringLiteral("mount.exfat-fuse"), {device, m_mountPoint}))
            return;
        m_mounted = true;
    }
    ~ExfatImage()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        if (!m_loop.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
    }
    ExfatImage(const ExfatImage&) = delete;
    ExfatImage& operator=(const ExfatImage&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& problem() const { return m_problem; }
    QString path() const { return m_mountPoint; }

private:
    bool run(const QString& program, const QStringList& arguments) { return runOut(program, arguments, nullptr); }
    bool runOut(const QString& program, const QStringList& arguments, QString* out)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (out == nullptr || program != QStringLiteral("losetup"))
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
