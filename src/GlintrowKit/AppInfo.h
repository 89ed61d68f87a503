#pragma once

#include "GlintrowKit/Coding.h"

#include <QString>
#include <QStringList>

#include <optional>

// The application's identity as the viewer is told it.
struct AppInfo {
    // Version of the record's layout: always 1 (written, never read).
    qint64 schemaVersion = 1;
    QString name;
    std::optional<QString> bundleId;
    QString version;
    QString build;
    QStringList localizations;

    GlintrowResult<QJsonObject> toJson() const;
    static GlintrowResult<AppInfo> fromJson(const QJsonValue& value, const glintrow::coding::Path& path = {});
};
