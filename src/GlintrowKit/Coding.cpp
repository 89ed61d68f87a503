/*
 * Holds the error builders, the checked readers and the envelope helpers that the JSON codecs are
 * put together from. Message text goes through parseJsonText first, then the readers take the
 * value apart one level at a time, each given the path of the value it looks at. A reader gives
 * either the value or a GlintrowCodingError carrying a path, and GLINTROW_TRY hands the first
 * error up unchanged. Nothing here keeps state between calls.
 */
#include "GlintrowKit/Coding.h"

#include "GlintrowKit/JsonRead.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace glintrow::coding {

namespace {

// Null is turned into ValueNotFound by typeMismatch before it gets here, and an undefined value
// falls out of the switch to "nothing".
QString foundText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString numberText(const QJsonValue& value)
{
    // toVariant gives a LongLong for a number held as an integer, which is then printed in full;
    // as a double it could lose digits above 2^53.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return QString::number(variant.toLongLong());
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace

Path appended(const Path& path, const QString& key)
{
    Path out = path;
    out.append(key);
    return out;
}

Path appendedIndex(const Path& path, qsizetype index)
{
    return appended(path, QStringLiteral("Index %1").arg(index));
}

// Null is sorted out here so that the readers need not test for it: readString fails with
// ValueNotFound on null, but on true with "Expected to decode String but found a boolean instead."
GlintrowCodingError typeMismatch(const Path& path, const QString& expected, const QJsonValue& found)
{
    if (found.isNull())
        return valueNotFound(path, expected);
    return {GlintrowCodingError::Kind::TypeMismatch, path,
            QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, foundText(found))};
}

GlintrowCodingError keyNotFound(const Path& path, const QString& key)
{
    return {GlintrowCodingError::Kind::KeyNotFound, path,
            QStringLiteral("No value associated with key \"%1\".").arg(key)};
}

GlintrowCodingError valueNotFound(const Path& path, const QString& expected)
{
    return {GlintrowCodingError::Kind::ValueNotFound, path,
            QStringLiteral("Expected %1 value but found null instead.").arg(expected)};
}

GlintrowCodingError dataCorrupted(const Path& path, const QString& description)
{
    return {GlintrowCodingError::Kind::DataCorrupted, path, description};
}

// Meant for non-finite values only. NaN has to be tested first because NaN > 0 is false, which
// would give "-inf".
GlintrowCodingError invalidValue(const Path& path, double value)
{
    const QString text = std::isnan(value) ? QStringLiteral("nan")
                         : value > 0       ? QStringLiteral("inf")
                                           : QStringLiteral("-inf");
    return {GlintrowCodingError::Kind::InvalidValue, path,
            QStringLiteral("Unable to encode Double.%1 directly in JSON.").arg(text)};
}

GlintrowResult<QJsonValue> parseJsonText(QByteArrayView text)
{
    // Checked before the text is copied and parsed; text of exactly the cap is still accepted.
    if (text.size() > kMaxJsonTextBytes)
        return dataCorrupted({}, QStringLiteral("The given data is too large (%1 bytes, at most %2).")
                                     .arg(text.size())
                                     .arg(kMaxJsonTextBytes));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return dataCorrupted({}, QStringLiteral("The given data was not valid JSON (%1 at offset %2).")
                                     .arg(parseError.errorString())
                                     .arg(parseError.offset));
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

QByteArray jsonText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

GlintrowResult<QJsonObject> readObject(const QJsonValue& value, const Path& path)
{
    if (!value.isObject())
        return typeMismatch(path, QStringLiteral("Dictionary<String, Any>"), value);
    return value.toObject();
}

GlintrowResult<QJsonArray> readArray(const QJsonValue& value, const Path& path)
{
    if (!value.isArray())
        return typeMismatch(path, QStringLiteral("Array<Any>"), value);
    return value.toArray();
}

GlintrowResult<QString> readString(const QJsonValue& value, const Path& path)
{
    if (!value.isString())
        return typeMismatch(path, QStringLiteral("String"), value);
    return value.toString();
}

GlintrowResult<bool> readBool(const QJsonValue& value, const Path& path)
{
    if (!value.isBool())
        return typeMismatch(path, QStringLiteral("Bool"), value);
    return value.toBool();
}

GlintrowResult<qint64> readInt64(const QJsonValue& value, const Path& path)
{
    if (!value.isDouble())
        return typeMismatch(path, QStringLiteral("Int64"), value);
    // isDouble holds for any JSON number, so a fraction gets this far: 1.5 fails as DataCorrupted
    // with "<1.5>" in the message, not as TypeMismatch.
    const auto whole = json::wholeNumber(value);
    if (!whole)
        return dataCorrupted(path,
                             QStringLiteral("Parsed JSON number <%1> does not fit in Int64.").arg(numberText(value)));
    return *whole;
}

GlintrowResult<double> readDouble(const QJsonValue& value, const Path& path)
{
    if (!value.isDouble())
        return typeMismatch(path, QStringLiteral("Double"), value);
    const auto number = json::number(value);
    if (!number)
        return dataCorrupted(path, QStringLiteral("Parsed JSON number does not fit in Double."));
    return *number;
}

GlintrowResult<QJsonValue> member(const QJsonObject& object, const QString& key, const Path& path,
                                  const QString& expected)
{
    const QJsonValue value = object.value(key);
    // A missing key is reported at the object's path with the key in the description, a null at
    // the key's own path.
    if (value.isUndefined())
        return keyNotFound(path, key);
    if (value.isNull())
        return valueNotFound(appended(path, key), expected);
    return value;
}

GlintrowResult<QJsonValue> element(const QJsonArray& array, qsizetype index, const Path& path, const QString& expected)
{
    // Unlike a missing member, an element past the end is reported at its own path, just as a null
    // element is.
    if (index >= array.size())
        return {GlintrowCodingError{GlintrowCodingError::Kind::ValueNotFound, appendedIndex(path, index),
                                    QStringLiteral("Unkeyed container is at end.")}};
    const QJsonValue value = array.at(index);
    if (value.isNull())
        return valueNotFound(appendedIndex(path, index), expected);
    return value;
}

GlintrowResult<QJsonValue> finiteNumber(double value, const Path& path)
{
    // QJsonDocument writes a non-finite number as null, which readDouble would then refuse, so
    // encoding stops here instead.
    if (!std::isfinite(value))
        return invalidValue(path, value);
    return QJsonValue(value);
}

QJsonObject envelope(const QString& caseName, const QJsonValue& payload)
{
    return QJsonObject{{caseName, QJsonObject{{QStringLiteral("_0"), payload}}}};
}

// The empty body is still needed, since readEnvelope refuses a case whose value is not an object.
QJsonObject emptyEnvelope(const QString& caseName)
{
    return QJsonObject{{caseName, QJsonObject()}};
}

GlintrowResult<EnvelopeCase> readEnvelope(const QJsonValue& value, const QStringList& caseNames, const Path& path)
{
    GLINTROW_TRY(object, readObject(value, path));
    int found = -1;
    int count = 0;
    // With caseNames "a" and "b", an object with keys "b" and "x" gives found 1 and count 1, while
    // one with "a" and "b" gives count 2 and is refused.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const int index = static_cast<int>(caseNames.indexOf(it.key()));
        if (index < 0)
            continue;
        found = index;
        ++count;
    }
    // This also keeps found from being -1 below, as a single match has set it.
    if (count != 1)
        return {GlintrowCodingError{GlintrowCodingError::Kind::TypeMismatch, path,
                                    QString::fromLatin1(kInvalidNumberOfKeys)}};
    const QString& name = caseNames.at(found);
    const Path bodyPath = appended(path, name);
    GLINTROW_TRY(body, readObject(object.value(name), bodyPath));
    return EnvelopeCase{found, body, bodyPath};
}

GlintrowResult<QJsonValue> payload(const EnvelopeCase& found, const QString& expected)
{
    // For a case "a" at the top level, a missing "_0" fails at "a" and a null one at "a._0".
    return member(found.body, QStringLiteral("_0"), found.path, expected);
}

} // namespace glintrow::coding
