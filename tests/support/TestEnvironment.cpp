/*
 * Both public functions share one temporary folder, made on first use, so processRoot() names the
 * tree that prepareProcess() fills and exports.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace {
QTemporaryDir& root()
{
    // Static destruction at exit deletes the tree; the X's become random characters, so test
    // programs running in parallel get separate folders.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quillmarsh-test-XXXXXX"));
    return dir;
}
} // namespace

namespace TestEnvironment {

void prepareProcess()
{
    const QString base = root().path();
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(sub));
    // mkpath() leaves the mode to the umask, often giving 0755, so it is narrowed here.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toLocal8Bit());
    // A variable set to an empty value also counts as set and is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString processRoot()
{
    return root().path();
}

} // namespace TestEnvironment
