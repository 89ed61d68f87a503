#pragma once

#include "GlintrowKit/Coding.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

// The application's environment as the viewer is told it: its language and appearance, when known.
struct AppEnvironment {
    // Version of the record's layout: always 1 (written, never read).
    qint64 schema = 1;
    std::optional<QString> language;
    std::optional<QString> appearance;

    bool operator==(const AppEnvironment& other) const = default;

    GlintrowResult<QJsonObject> toJson() const;
    static GlintrowResult<AppEnvironment> fromJson(const QJsonValue& value, const glintrow::coding::Path& path = {});
};

size_t qHash(const AppEnvironment& environment, size_t seed = 0);
