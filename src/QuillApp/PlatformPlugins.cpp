/*
 * Finds out which window systems Qt could start on and whether a "-platform" request names one.
 * The first function gathers lower-cased names from plugin metadata, the second looks up each
 * choice of the request in such a list.
 */
#include "QuillApp/PlatformPlugins.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace {

// What every window-system plugin says it implements.
constexpr QLatin1String kPlatformInterface("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface");

// The names the window-system plugins in `folder` answer to.
QStringList namesIn(const QString& folder)
{
    QStringList names;
    // QDir takes an empty path as the current directory, so files lying there would be searched by
    // accident.
    if (folder.isEmpty())
        return names;
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
        const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
        // A file that is no Qt plugin has no IID and drops out here; the prefix test lets a
        // version follow the interface name.
        if (!meta.value(QLatin1String("IID")).toString().startsWith(kPlatformInterface))
            continue;
        for (const QJsonValue key :
             meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
            names.append(key.toString().toLower());
    }
    return names;
}

} // namespace

QStringList platformPluginNames(const QString& pluginPath)
{
    QStringList folders{pluginPath};
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders.append(path + QLatin1String("/platforms"));
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"));
    QStringList names;
    for (const QString& folder : folders)
        names += namesIn(folder);
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    return names;
}

bool namesAvailablePlatform(const QString& request, const QStringList& available)
{
    for (const QString& choice : request.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "xcb:arg" splits into "xcb" and "arg", and the first part counts. A choice of ":" leaves
        // no parts, hence the test before first().
        const QStringList parts = choice.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (!parts.isEmpty() && available.contains(parts.first().toLower()))
            return true;
    }
    return false;
}
