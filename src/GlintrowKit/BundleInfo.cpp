/*
 * Looks up text in a bundle's information dictionary, with a warning sign in place of whatever
 * cannot be read as text.
 */
#include "GlintrowKit/BundleInfo.h"

QString bundleInfoValue(const QVariantMap* info, const QString& key)
{
    if (!info)
        return kBundleInfoMissing;
    const auto it = info->constFind(key);
    if (it == info->cend() || it->typeId() != QMetaType::QString)
        return kBundleInfoMissing;
    return it->toString();
}

QString bundleCopyrightText(const QVariantMap* info)
{
    QString text = bundleInfoValue(info, QStringLiteral("NSHumanReadableCopyright"));
    // A single backslash before the "n" is left as it is.
    text.replace(QStringLiteral("\\\\n"), QStringLiteral("\n"));
    return text;
}
