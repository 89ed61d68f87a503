#pragma once

#include "GlintrowKit/BundleInfo.h"

#include <QVariantMap>

// The program's own bundle information (name, identifier, version, build number, copyright).
const QVariantMap& mainBundleInfo();

// The text stored under `key` in the program's bundle information, or "⚠️".
inline QString bundleInfoValue(const QString& key)
{
    return bundleInfoValue(&mainBundleInfo(), key);
}
