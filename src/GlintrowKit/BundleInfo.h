#pragma once

#include <QString>
#include <QVariantMap>

// The warning sign returned for bundle information that is absent or not text.
inline const QString kBundleInfoMissing = QString::fromUtf8("\u26A0\uFE0F");

// The text stored under `key` in a bundle's information dictionary, or "⚠️" when there is no dictionary
// (`info` null), the key is missing or its value is not text. Read afresh on each call.
QString bundleInfoValue(const QVariantMap* info, const QString& key);

// The copyright text with every backslash-backslash-"n" turned into a line feed.
QString bundleCopyrightText(const QVariantMap* info);
