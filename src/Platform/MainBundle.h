#pragma once

#include "GlintrowKit/BundleInfo.h"

#include <QVariantMap>

// The program's own bundle information (name, identifier, version, build number, copyright).
const QVariantMap& mainBundleInfo();

// The version in full (major.minor.patch), as the package, the manual page and the metadata name the release; the
// bundle information's short version leaves out the patch number.
QString releaseVersion();

// The text stored under `key` in the program's bundle information, or "⚠️".
inline QString bundleInfoValue(const QString& key)
{
    return bundleInfoValue(&mainBundleInfo(), key);
}
