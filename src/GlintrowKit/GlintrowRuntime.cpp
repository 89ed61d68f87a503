/*
 * Creates two process-wide objects on first use, drops held signal connections on release, and
 * reads single texts from a bundle's information dictionary by fixed key.
 */
#include "GlintrowKit/GlintrowRuntime.h"

#include "GlintrowKit/BundleInfo.h"

GlintrowLogger& GlintrowLogger::shared()
{
    static GlintrowLogger logger;
    return logger;
}

RelevantNotifications::~RelevantNotifications()
{
    // The const view keeps the loop from detaching, and so copying, the implicitly shared list.
    for (const QMetaObject::Connection& c : std::as_const(m_notifications))
        QObject::disconnect(c);
    m_notifications.clear();
    onAppWindowsResized = nullptr;
}

GlintrowUI& GlintrowUI::shared()
{
    // Allocated on the heap and not deleted here, so no QObject destructor runs during static
    // teardown; the logger above is a static object and is destroyed at exit.
    static GlintrowUI* ui = new GlintrowUI;
    return *ui;
}

QString glintrowBundleName(const QVariantMap* info)
{
    return bundleInfoValue(info, QStringLiteral("CFBundleName"));
}
QString glintrowBundleDisplayName(const QVariantMap* info)
{
    return bundleInfoValue(info, QStringLiteral("CFBundleDisplayName"));
}
QString glintrowBundleDevelopmentRegion(const QVariantMap* info)
{
    return bundleInfoValue(info, QStringLiteral("CFBundleDevelopmentRegion"));
}
QString glintrowBundleIdentifier(const QVariantMap* info)
{
    return bundleInfoValue(info, QStringLiteral("CFBundleIdentifier"));
}
QString glintrowBundleCopyright(const QVariantMap* info)
{
    return bundleCopyrightText(info);
}
QString glintrowBundleVersion(const QVariantMap* info)
{
    return bundleInfoValue(info, QStringLiteral("CFBundleVersion"));
}
QString glintrowBundleShortVersion(const QVariantMap* info)
{
    return bundleInfoValue(info, QStringLiteral("CFBundleShortVersionString"));
}

#include "moc_GlintrowRuntime.cpp"
