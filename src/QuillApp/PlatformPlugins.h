#pragma once

#include <QString>
#include <QStringList>

// The window-system plugins Qt can load, by the names "-platform" takes ("xcb", "offscreen", ...), sorted and each
// once: those in `pluginPath` (the folder of "-platformpluginpath", else of QT_QPA_PLATFORM_PLUGIN_PATH) and in
// "platforms" below the folders Qt looks for plugins in (those of QT_PLUGIN_PATH, then its own plugins folder). The
// names come from the plugins' metadata; none is loaded.
QStringList platformPluginNames(const QString& pluginPath);

// Whether the value of "-platform" names one of `available`: a name with its arguments ("xcb:arg"), or several names
// tried in turn ("wayland;xcb"), compared as Qt compares them, regardless of case.
bool namesAvailablePlatform(const QString& request, const QStringList& available);
