/*
 * Converts preference values between three forms: the typed variant in memory, the QVariant of a
 * stored preference, and JSON envelopes named after the kind. The variant's index is the kind, and
 * that one number picks the JSON name on writing and the branch on reading. Containers recurse in
 * every direction, and the coding path grows with each step so that an error can point at the
 * element that caused it. Patches wrap an optional value with an id and a key, and the list
 * functions apply the same steps to each patch in turn.
 */
#include "GlintrowKit/PrefPatch.h"

#include "GlintrowKit/GlintrowEvent.h"
#include "GlintrowKit/UuidText.h"

#include <QDateTime>
#include <QFloat16>
#include <QStringList>
#include <QUrl>
#include <QVariantHash>

#include <cmath>
#include <limits>

using namespace glintrow::coding;

namespace {

// toJson looks a name up by variant index, and fromJson turns the position found here back into a
// Kind. A new kind therefore needs the same position in the enum, in the Payload variant and in
// this list.
const QStringList& kindNames()
{
    // Indexes follow PrefPatch::Value::Kind.
    static const QStringList names{QStringLiteral("string"), QStringLiteral("int"),        QStringLiteral("bool"),
                                   QStringLiteral("double"), QStringLiteral("data"),       QStringLiteral("date"),
                                   QStringLiteral("array"),  QStringLiteral("dictionary"), QStringLiteral("null")};
    return names;
}

// Containers show this many elements per level in a preview.
constexpr qsizetype kPreviewLimit = 10;

QString dateText(double secondsSinceReferenceDate)
{
    // Rounds to the earlier second on both sides of zero: 1.9 becomes 1 and -0.5 becomes -1. A
    // plain cast to an integer would move negative values forward in time instead.
    const double unixSeconds = std::floor(secondsSinceReferenceDate + kGlintrowReferenceDateOffset);
    // Far outside any calendar QDateTime keeps (and any millisecond count a 64-bit integer holds).
    if (std::isfinite(unixSeconds) && std::fabs(unixSeconds) < 9.0e15) {
        const QDateTime date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(unixSeconds), Qt::UTC);
        if (date.isValid())
            return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    }
    // Reached for NaN, infinity and dates out of range. The raw number is shown as it was given,
    // before the offset was added.
    return QString::number(secondsSinceReferenceDate, 'g', QLocale::FloatingPointShortest);
}

// Accepts padded Base64 of the standard alphabet and reports every departure with the same error
// at the given path.
GlintrowResult<QByteArray> strictBase64(const QString& text, const Path& path)
{
    const auto bad = [&] { return dataCorrupted(path, QStringLiteral("Encountered Data is not valid Base64.")); };
    // Qt's decoder tolerates missing padding, so the length is checked here: "QQ==" passes with 4
    // characters, while "QQ" is refused with 2.
    if (text.size() % 4 != 0)
        return bad();
    // toLatin1 cannot represent every QChar, so text outside ASCII is refused before the
    // conversion can alter it.
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return bad();
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // With the abort option a stray character ends decoding with an error status. Without it Qt
    // would skip the character and return bytes for damaged text.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return bad();
    return std::move(decoded.decoded);
}

} // namespace

// --- Value ---------------------------------------------------------------------------------------------------------

PrefPatch::Value PrefPatch::Value::string(QString text)
{
    // The factories name the variant index outright, so no conversion rule decides between the
    // integer, bool and double alternatives. The index has to equal the position of the kind in
    // Kind.
    return Value(Payload(std::in_place_index<0>, std::move(text)));
}
PrefPatch::Value PrefPatch::Value::integer(qint64 number)
{
    return Value(Payload(std::in_place_index<1>, number));
}
PrefPatch::Value PrefPatch::Value::boolean(bool flag)
{
    return Value(Payload(std::in_place_index<2>, flag));
}
PrefPatch::Value PrefPatch::Value::number(double number)
{
    return Value(Payload(std::in_place_index<3>, number));
}
PrefPatch::Value PrefPatch::Value::data(QByteArray bytes)
{
    return Value(Payload(std::in_place_index<4>, std::move(bytes)));
}
PrefPatch::Value PrefPatch::Value::date(double seconds)
{
    return Value(Payload(std::in_place_index<5>, DateStamp{seconds}));
}
PrefPatch::Value PrefPatch::Value::array(Array elements)
{
    // The list moves into a box of const contents. Copies of the value may then share one box,
    // since nobody can change it through either of them.
    return Value(Payload(std::in_place_index<6>, std::make_shared<const Array>(std::move(elements))));
}
PrefPatch::Value PrefPatch::Value::dictionary(Dictionary entries)
{
    return Value(Payload(std::in_place_index<7>, std::make_shared<const Dictionary>(std::move(entries))));
}
PrefPatch::Value PrefPatch::Value::null()
{
    return Value(Payload(std::in_place_index<8>));
}

QString PrefPatch::Value::toString() const
{
    const auto* p = std::get_if<0>(&m_payload);
    return p ? *p : QString();
}
qint64 PrefPatch::Value::toInt() const
{
    const auto* p = std::get_if<1>(&m_payload);
    return p ? *p : 0;
}
bool PrefPatch::Value::toBool() const
{
    const auto* p = std::get_if<2>(&m_payload);
    return p ? *p : false;
}
double PrefPatch::Value::toDouble() const
{
    const auto* p = std::get_if<3>(&m_payload);
    return p ? *p : 0.0;
}
QByteArray PrefPatch::Value::toData() const
{
    const auto* p = std::get_if<4>(&m_payload);
    return p ? *p : QByteArray();
}
double PrefPatch::Value::toDate() const
{
    // The fallback 0.0 is also a real date, the reference date itself.
    const auto* p = std::get_if<5>(&m_payload);
    return p ? p->seconds : 0.0;
}
PrefPatch::Value::Array PrefPatch::Value::toArray() const
{
    const auto* p = std::get_if<6>(&m_payload);
    // Copies the list out of its box, so changes to the result do not reach this value.
    return p ? **p : Array();
}
PrefPatch::Value::Dictionary PrefPatch::Value::toDictionary() const
{
    const auto* p = std::get_if<7>(&m_payload);
    return p ? **p : Dictionary();
}

// Values of different kinds are unequal even when their numbers agree: integer 1 does not equal
// double 1.0. Numbers of kind Double follow the usual floating-point rule, so a NaN does not equal
// itself.
bool PrefPatch::Value::operator==(const Value& other) const
{
    if (m_payload.index() != other.m_payload.index())
        return false;
    // Comparing the variants directly would compare the addresses in the shared pointers, and two
    // equal lists built separately would differ. The containers are opened for that reason, and
    // their elements come back through this operator.
    switch (kind()) {
    case Kind::Array:
        return *std::get<6>(m_payload) == *std::get<6>(other.m_payload);
    case Kind::Dictionary:
        return *std::get<7>(m_payload) == *std::get<7>(other.m_payload);
    default:
        return m_payload == other.m_payload;
    }
}

// Meant for reading, not for parsing back: strings appear without quotes or escapes and at full
// length, and data shows its byte count instead of its contents. Only the number of container
// elements is limited, not the depth.
QString PrefPatch::Value::preview() const
{
    switch (kind()) {
    case Kind::String:
        return std::get<0>(m_payload);
    case Kind::Int:
        return QString::number(std::get<1>(m_payload));
    case Kind::Bool:
        return std::get<2>(m_payload) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Double:
        return QString::number(std::get<3>(m_payload), 'g', QLocale::FloatingPointShortest);
    case Kind::Data:
        return QString::number(std::get<4>(m_payload).size()) + QStringLiteral(" bytes");
    case Kind::Date:
        return dateText(std::get<5>(m_payload).seconds);
    case Kind::Array: {
        const Array& elements = *std::get<6>(m_payload);
        QStringList parts;
        for (qsizetype i = 0; i < elements.size() && i < kPreviewLimit; ++i)
            parts.append(elements.at(i).preview());
        // The mark appears only when something was left out: 10 elements end with the bracket, 11
        // show ten and then the ellipsis.
        const QString more = elements.size() > kPreviewLimit ? QStringLiteral(", \u2026") : QString();
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + more + QLatin1Char(']');
    }
    case Kind::Dictionary: {
        const Dictionary& entries = *std::get<7>(m_payload);
        QStringList parts;
        // QMap keeps its keys in ascending order.
        for (auto it = entries.cbegin(); it != entries.cend() && parts.size() < kPreviewLimit; ++it)
            parts.append(it.key() + QStringLiteral(": ") + it.value().preview());
        const QString more = entries.size() > kPreviewLimit ? QStringLiteral(", \u2026") : QString();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + more + QLatin1Char('}');
    }
    case Kind::Null:
        return QStringLiteral("\u2205");
    }
    return QString();
}

// Chooses the kind by the stored type and does not parse text, so the string "1" stays a string.
// An empty result means no counterpart, which is different from a Value of kind Null; this
// function does not produce Null. Non-finite doubles pass here and are refused later by toJson.
std::optional<PrefPatch::Value> PrefPatch::Value::fromPropertyList(const QVariant& value)
{
    // Half-precision floats have no fixed type id here.
    if (value.metaType() == QMetaType::fromType<qfloat16>())
        return number(static_cast<double>(value.value<qfloat16>()));
    switch (value.typeId()) {
    case QMetaType::QString:
        return string(value.toString());
    case QMetaType::Bool:
        return boolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return integer(value.toLongLong());
    case QMetaType::Double:
        return number(value.toDouble());
    case QMetaType::Float:
        return number(static_cast<double>(value.toFloat()));
    case QMetaType::QByteArray:
        return data(value.toByteArray());
    // Numbers of the other widths. A single byte is how Booleans are stored as numbers.
    case QMetaType::Char:
        // Any nonzero byte counts as true, so 2 gives true as well as 1. The unsigned byte type is
        // handled below and stays an integer.
        return boolean(value.value<char>() != 0);
    case QMetaType::SChar:
        return boolean(value.value<signed char>() != 0);
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::UInt:
        return integer(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Above the signed range there is no whole number to give; it is never wrapped round.
        const qulonglong unsignedValue = value.toULongLong();
        // The largest value accepted is 9223372036854775807; one more gives no value at all.
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return integer(static_cast<qint64>(unsignedValue));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Array elements;
        // An element without a counterpart is dropped and the rest move up: a string, a date and a
        // string give an array of two, so positions need not match the source list.
        for (const QVariant& element : value.toList()) {
            if (auto converted = fromPropertyList(element))
                elements.append(std::move(*converted));
        }
        return array(std::move(elements));
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Dictionary entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (auto converted = fromPropertyList(it.value()))
                entries.insert(it.key(), std::move(*converted));
        }
        return dictionary(std::move(entries));
    }
    case QMetaType::QUrl:
        // The link becomes a plain string in its percent-encoded form, and nothing in the value
        // records that it was a QUrl.
        return string(value.toUrl().toString(QUrl::FullyEncoded));
    default:
        return std::nullopt;
    }
}

GlintrowResult<QJsonObject> PrefPatch::Value::toJson(const Path& path) const
{
    // Name and path come from the same index. For an integer under "value", an error would carry
    // the path steps value, int, _0.
    const QString& name = kindNames().at(static_cast<qsizetype>(m_payload.index()));
    const Path payloadPath = appended(appended(path, name), QStringLiteral("_0"));
    switch (kind()) {
    case Kind::String:
        return envelope(name, std::get<0>(m_payload));
    case Kind::Int:
        return envelope(name, QJsonValue(std::get<1>(m_payload)));
    case Kind::Bool:
        return envelope(name, std::get<2>(m_payload));
    case Kind::Double: {
        // JSON has no notation for NaN or infinity, so such a number fails the encoding here, and
        // dates below get the same check.
        GLINTROW_TRY(number, finiteNumber(std::get<3>(m_payload), payloadPath));
        return envelope(name, number);
    }
    case Kind::Data:
        return envelope(name, QString::fromLatin1(std::get<4>(m_payload).toBase64()));
    case Kind::Date: {
        GLINTROW_TRY(seconds, finiteNumber(std::get<5>(m_payload).seconds, payloadPath));
        return envelope(name, seconds);
    }
    case Kind::Array: {
        const Array& elements = *std::get<6>(m_payload);
        QJsonArray out;
        for (qsizetype i = 0; i < elements.size(); ++i) {
            // One element that cannot be encoded fails the whole array, so the caller never
            // receives a shortened one. Dictionaries behave the same way.
            GLINTROW_TRY(element, elements.at(i).toJson(appendedIndex(payloadPath, i)));
            out.append(element);
        }
        return envelope(name, out);
    }
    case Kind::Dictionary: {
        const Dictionary& entries = *std::get<7>(m_payload);
        QJsonObject out;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            GLINTROW_TRY(entry, it.value().toJson(appended(payloadPath, it.key())));
            out.insert(it.key(), entry);
        }
        return envelope(name, out);
    }
    case Kind::Null:
        return emptyEnvelope(name);
    }
    return QJsonObject();
}

GlintrowResult<PrefPatch::Value> PrefPatch::Value::fromJson(const QJsonValue& value, const Path& path)
{
    return fromJson(value, path, 0);
}

// The depth is tested before anything is read, which bounds the recursion for nested input. The
// outermost value has depth 0 and each container adds one: with a limit of 3, an integer inside
// two arrays sits at depth 2 and passes, inside three arrays it is at depth 3 and fails.
GlintrowResult<PrefPatch::Value> PrefPatch::Value::fromJson(const QJsonValue& value, const Path& path, int depth)
{
    if (depth >= kMaxValueNesting)
        return dataCorrupted(
            path, QStringLiteral("Preference values are nested more than %1 levels deep.").arg(kMaxValueNesting));
    GLINTROW_TRY(found, readEnvelope(value, kindNames(), path));
    const auto kind = static_cast<Kind>(found.index);
    // Has to come before the payload lookup: toJson writes null without a "_0" member, and the
    // list of expected type names below has eight entries, none for null.
    if (kind == Kind::Null)
        return null(); // the body's contents are not read
    static const QStringList expected{QStringLiteral("String"),       QStringLiteral("Int64"),
                                      QStringLiteral("Bool"),         QStringLiteral("Double"),
                                      QStringLiteral("Data"),         QStringLiteral("Date"),
                                      QStringLiteral("Array<Value>"), QStringLiteral("Dictionary<String, Value>")};
    GLINTROW_TRY(body, payload(found, expected.at(found.index)));
    const Path payloadPath = appended(found.path, QStringLiteral("_0"));
    switch (kind) {
    case Kind::String: {
        GLINTROW_TRY(text, readString(body, payloadPath));
        return string(text);
    }
    case Kind::Int: {
        GLINTROW_TRY(number, readInt64(body, payloadPath));
        return integer(number);
    }
    case Kind::Bool: {
        GLINTROW_TRY(flag, readBool(body, payloadPath));
        return boolean(flag);
    }
    case Kind::Double: {
        GLINTROW_TRY(d, readDouble(body, payloadPath));
        return number(d);
    }
    case Kind::Data: {
        GLINTROW_TRY(text, readString(body, payloadPath));
        // The text is checked in full before a data value exists, so damaged Base64 gives an error
        // and not shortened bytes.
        GLINTROW_TRY(bytes, strictBase64(text, payloadPath));
        return data(bytes);
    }
    case Kind::Date: {
        GLINTROW_TRY(seconds, readDouble(body, payloadPath));
        return date(seconds);
    }
    case Kind::Array: {
        GLINTROW_TRY(items, readArray(body, payloadPath));
        Array elements;
        elements.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Elements go back through the overload that takes a depth. The public one would start
            // again at 0 and lift the limit.
            GLINTROW_TRY(element, fromJson(items.at(i), appendedIndex(payloadPath, i), depth + 1));
            elements.append(std::move(element));
        }
        return array(std::move(elements));
    }
    case Kind::Dictionary: {
        GLINTROW_TRY(members, readObject(body, payloadPath));
        Dictionary entries;
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            GLINTROW_TRY(entry, fromJson(it.value(), appended(payloadPath, it.key()), depth + 1));
            entries.insert(it.key(), std::move(entry));
        }
        return dictionary(std::move(entries));
    }
    case Kind::Null:
        break;
    }
    // Null has already returned above; this line gives the function a result after the switch.
    return null();
}

GlintrowResult<PrefPatch::Value> PrefPatch::Value::decode(QByteArrayView text)
{
    GLINTROW_TRY(json, parseJsonText(text));
    // Starts with an empty path and depth 0, so error paths are relative to this one value.
    return fromJson(json, {}, 0);
}

// --- PrefPatch -----------------------------------------------------------------------------------------------------

PrefPatch::PrefPatch(QString patchKey, std::optional<Value> patchValue)
    : id(QUuid::createUuid()), key(std::move(patchKey)), value(std::move(patchValue))
{
}

// A patch without a value leaves the member out, while a patch holding a null value writes
// {"null": {}} under "value". fromJson keeps the two apart in the same way.
GlintrowResult<QJsonObject> PrefPatch::toJson(const Path& path) const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), glintrow::uuidText(id));
    o.insert(QStringLiteral("key"), key);
    if (value) {
        GLINTROW_TRY(valueJson, value->toJson(appended(path, QStringLiteral("value"))));
        o.insert(QStringLiteral("value"), valueJson);
    }
    return o;
}

// Reads id, key and value in that order, so when several are wrong the first of them decides the
// error.
GlintrowResult<PrefPatch> PrefPatch::fromJson(const QJsonValue& json, const Path& path)
{
    GLINTROW_TRY(o, readObject(json, path));
    const Path idPath = appended(path, QStringLiteral("id"));
    GLINTROW_TRY(idValue, member(o, QStringLiteral("id"), path, QStringLiteral("UUID")));
    GLINTROW_TRY(idText, readString(idValue, idPath));
    const auto id = glintrow::uuidFromText(idText);
    if (!id)
        return dataCorrupted(idPath, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    GLINTROW_TRY(keyValue, member(o, QStringLiteral("key"), path, QStringLiteral("String")));
    GLINTROW_TRY(key, readString(keyValue, appended(path, QStringLiteral("key"))));
    // The constructor draws a random id, which the next line replaces with the one read. Without
    // that the patch would not equal its sender's, because equality looks at the id alone.
    PrefPatch patch(key);
    patch.id = *id;
    if (hasMember(o, QStringLiteral("value"))) {
        GLINTROW_TRY(value,
                     Value::fromJson(o.value(QStringLiteral("value")), appended(path, QStringLiteral("value")), 0));
        patch.value = std::move(value);
    }
    return patch;
}

// Keeps the order of the list and puts each index into the path. An empty list gives an empty
// array.
GlintrowResult<QJsonValue> PrefPatch::listToJson(const QList<PrefPatch>& patches, const Path& path)
{
    QJsonArray out;
    for (qsizetype i = 0; i < patches.size(); ++i) {
        GLINTROW_TRY(patch, patches.at(i).toJson(appendedIndex(path, i)));
        out.append(patch);
    }
    return QJsonValue(out);
}

// All or nothing: the first patch that fails to read discards those before it. Patches with equal
// ids or keys are all kept, in the order received.
GlintrowResult<QList<PrefPatch>> PrefPatch::listFromJson(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(items, readArray(value, path));
    QList<PrefPatch> patches;
    patches.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        GLINTROW_TRY(patch, fromJson(items.at(i), appendedIndex(path, i)));
        patches.append(std::move(patch));
    }
    return patches;
}
