#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Identifier text as the program stores and compares it: the 36-character 8-4-4-4-12 form in upper case.
// (QUuid prints lower case and braces; every stored or compared id goes through these two functions.)
QString uuidText(const QUuid& id);

// Reads an identifier from its 36-character 8-4-4-4-12 text (either hex case). Braces, other lengths and
// non-hex characters give nullopt; the nil identifier reads as itself.
std::optional<QUuid> parseUuid(const QString& text);

// A fresh random identifier.
QUuid newUuid();
