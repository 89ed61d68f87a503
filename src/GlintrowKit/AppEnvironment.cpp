/*
 * Encodes the application's language and appearance by leaving out whatever is unset, and decodes
 * a missing or null key back to unset, while a present value of another type fails the whole
 * decode.
 */
#include "GlintrowKit/AppEnvironment.h"

using namespace glintrow::coding;

namespace {

// The flag goes in ahead of the text, so an absent text and an empty one feed the hash
// differently.
size_t hashOptional(const std::optional<QString>& text, size_t seed)
{
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

} // namespace

GlintrowResult<QJsonObject> AppEnvironment::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("schema"), QJsonValue(schema));
    if (language)
        o.insert(QStringLiteral("language"), *language);
    if (appearance)
        o.insert(QStringLiteral("appearance"), *appearance);
    return o;
}

GlintrowResult<AppEnvironment> AppEnvironment::fromJson(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(o, readObject(value, path));
    AppEnvironment environment;
    // "schema" is not read: this layout is version 1.
    for (const auto& [key, field] : {std::pair{QStringLiteral("language"), &environment.language},
                                     std::pair{QStringLiteral("appearance"), &environment.appearance}}) {
        if (!hasMember(o, key))
            continue;
        // The path names the key, so a number under "language" at the top level fails with
        // TypeMismatch at "language".
        GLINTROW_TRY(text, readString(o.value(key), appended(path, key)));
        *field = text;
    }
    return environment;
}

size_t qHash(const AppEnvironment& environment, size_t seed)
{
    seed = qHashMulti(seed, environment.schema);
    seed = hashOptional(environment.language, seed);
    return hashOptional(environment.appearance, seed);
}
