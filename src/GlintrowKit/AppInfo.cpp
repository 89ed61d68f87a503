/*
 * Writes the application's identity as one JSON object and reads it back field by field, stopping
 * at the first that fails, with bundleId the only key it reads that may be missing or null.
 */
#include "GlintrowKit/AppInfo.h"

using namespace glintrow::coding;

GlintrowResult<QJsonObject> AppInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("schemaVersion"), QJsonValue(schemaVersion));
    o.insert(QStringLiteral("name"), name);
    if (bundleId)
        o.insert(QStringLiteral("bundleId"), *bundleId);
    o.insert(QStringLiteral("version"), version);
    o.insert(QStringLiteral("build"), build);
    o.insert(QStringLiteral("localizations"), QJsonArray::fromStringList(localizations));
    return o;
}

GlintrowResult<AppInfo> AppInfo::fromJson(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(o, readObject(value, path));
    AppInfo info;
    // "schemaVersion" is not read: this layout is version 1.
    const auto text = [&](const QString& key) -> GlintrowResult<QString> {
        // GLINTROW_TRY returns from the lambda here, not from fromJson, so each call of text needs
        // a GLINTROW_TRY of its own to pass the error on.
        GLINTROW_TRY(v, member(o, key, path, QStringLiteral("String")));
        return readString(v, appended(path, key));
    };
    GLINTROW_TRY(name, text(QStringLiteral("name")));
    info.name = name;
    if (hasMember(o, QStringLiteral("bundleId"))) {
        GLINTROW_TRY(bundleId,
                     readString(o.value(QStringLiteral("bundleId")), appended(path, QStringLiteral("bundleId"))));
        info.bundleId = bundleId;
    }
    GLINTROW_TRY(version, text(QStringLiteral("version")));
    info.version = version;
    GLINTROW_TRY(build, text(QStringLiteral("build")));
    info.build = build;
    const Path localizationsPath = appended(path, QStringLiteral("localizations"));
    GLINTROW_TRY(localizationsValue, member(o, QStringLiteral("localizations"), path, QStringLiteral("Array<String>")));
    GLINTROW_TRY(localizations, readArray(localizationsValue, localizationsPath));
    // An empty array gives an empty list. In ["en", 5] the second element fails at
    // "localizations.Index 1", and the language already appended is dropped with info.
    for (qsizetype i = 0; i < localizations.size(); ++i) {
        GLINTROW_TRY(language, readString(localizations.at(i), appendedIndex(localizationsPath, i)));
        info.localizations.append(language);
    }
    return info;
}
