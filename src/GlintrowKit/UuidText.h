#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// UUIDs in JSON: 36 characters, upper-case hexadecimal digits with hyphens ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").

namespace glintrow {

QString uuidText(const QUuid& id);

// Reads exactly that form (hexadecimal digits of either case, hyphens at their four places, no braces, nothing
// around it); anything else gives none.
std::optional<QUuid> uuidFromText(QStringView text);

} // namespace glintrow
