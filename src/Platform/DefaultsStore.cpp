#include "Platform/DefaultsStore.h"

#include "Platform/AtomicFile.h"
#include "Platform/LogStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace {

constexpr int kFormatVersion = 1;
// Nesting deeper than this is refused when reading a store file (a hand-edited or damaged file must not recurse
// without bound).
constexpr int kMaxDepth = 64;

QJsonValue encodeValue(const QVariant& v);

QJsonObject tagged(const char* tag, const QJsonValue& payload)
{
    QJsonObject o;
    o.insert(QLatin1String(tag), payload);
    return o;
}

QJsonValue encodeDouble(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return d;
}

QJsonValue encodeValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", v.toBool());
    case QMetaType::LongLong:
        return tagged("int", QJsonValue(v.toLongLong()));
    case QMetaType::Double:
        return tagged("double", encodeDouble(v.toDouble()));
    case QMetaType::QString:
        return tagged("string", v.toString());
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(v.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        return tagged("date", v.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(encodeValue(item));
        return tagged("array", a);
    }
    case QMetaType::QVariantMap: {
        QJsonObject m;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            m.insert(it.key(), encodeValue(it.value()));
        return tagged("dict", m);
    }
    default:
        return QJsonValue();
    }
}

std::optional<QVariant> decodeValue(const QJsonValue& json, int depth)
{
    if (depth > kMaxDepth || !json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    if (o.size() != 1)
        return std::nullopt;
    const QString tag = o.begin().key();
    const QJsonValue p = o.begin().value();
    if (tag == QLatin1String("bool") && p.isBool())
        return QVariant(p.toBool());
    if (tag == QLatin1String("int") && p.isDouble()) {
        const QVariant raw = p.toVariant();
        if (raw.typeId() == QMetaType::LongLong)
            return QVariant(raw.toLongLong());
        const double d = p.toDouble();
        if (std::trunc(d) != d || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return QVariant(static_cast<qlonglong>(d));
    }
    if (tag == QLatin1String("double")) {
        if (p.isDouble())
            return QVariant(p.toDouble());
        if (p.isString()) {
            const QString s = p.toString();
            if (s == QLatin1String("nan"))
                return QVariant(std::nan(""));
            if (s == QLatin1String("inf"))
                return QVariant(HUGE_VAL);
            if (s == QLatin1String("-inf"))
                return QVariant(-HUGE_VAL);
        }
        return std::nullopt;
    }
    if (tag == QLatin1String("string") && p.isString())
        return QVariant(p.toString());
    if (tag == QLatin1String("data") && p.isString()) {
        const auto decoded =
            QByteArray::fromBase64Encoding(p.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    if (tag == QLatin1String("date") && p.isString()) {
        const QDateTime dt = QDateTime::fromString(p.toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            return std::nullopt;
        return QVariant(dt);
    }
    if (tag == QLatin1String("array") && p.isArray()) {
        QVariantList list;
        for (const QJsonValue& item : p.toArray()) {
            auto decoded = decodeValue(item, depth + 1);
            if (!decoded)
                return std::nullopt;
            list.append(*decoded);
        }
        return QVariant(list);
    }
    if (tag == QLatin1String("dict") && p.isObject()) {
        QVariantMap map;
        const QJsonObject m = p.toObject();
        for (auto it = m.begin(); it != m.end(); ++it) {
            auto decoded = decodeValue(it.value(), depth + 1);
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

QString asideName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = QStringLiteral("%1.unreadable-%2").arg(path, stamp);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1.unreadable-%2-%3").arg(path, stamp, QString::number(n));
    return candidate;
}

} // namespace

std::optional<QVariant> DefaultsStore::normalised(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::LongLong:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList())
            list.append(s);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            auto n = normalised(item);
            if (!n)
                return std::nullopt;
            list.append(*n);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            auto n = normalised(it.value());
            if (!n)
                return std::nullopt;
            map.insert(it.key(), *n);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

DefaultsStore::DefaultsStore(QString filePath, QObject* parent, Environment environment)
    : QObject(parent), m_filePath(std::move(filePath)), m_env(std::move(environment))
{
    load();
}

void DefaultsStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    QString problem;
    QStringList unreadableKeys;
    QVariantMap loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot be opened: %1").arg(file.errorString());
    } else {
        const QByteArray bytes = file.read(maximumFileSize + 1);
        file.close();
        QJsonParseError parseError{};
        const bool tooLarge = bytes.size() > maximumFileSize;
        const QJsonDocument doc = tooLarge ? QJsonDocument() : QJsonDocument::fromJson(bytes, &parseError);
        if (tooLarge) {
            problem = QStringLiteral("is larger than %1 MiB").arg(maximumFileSize / (1024 * 1024));
        } else if (parseError.error != QJsonParseError::NoError) {
            problem = QStringLiteral("is not valid JSON (%1 at offset %2)")
                          .arg(parseError.errorString())
                          .arg(parseError.offset);
        } else if (!doc.isObject() || doc.object().value(QStringLiteral("format")).toInt() != kFormatVersion
                   || !doc.object().value(QStringLiteral("values")).isObject()) {
            problem = QStringLiteral("is not a settings document of this program");
        } else {
            // Every value that reads is kept; one that does not reads as absent (its setting's default).
            const QJsonObject values = doc.object().value(QStringLiteral("values")).toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                if (auto decoded = decodeValue(it.value(), 0))
                    loaded.insert(it.key(), *decoded);
                else
                    unreadableKeys.append(QLatin1Char('"') + it.key() + QLatin1Char('"'));
            }
            if (unreadableKeys.isEmpty()) {
                m_values = std::move(loaded);
                return;
            }
            problem =
                QStringLiteral("holds values it cannot read under %1").arg(unreadableKeys.join(QStringLiteral(", ")));
        }
    }
    m_values = std::move(loaded);
    m_unreadable = true;
    const QString startsWith =
        m_values.isEmpty() ? QStringLiteral("empty settings") : QStringLiteral("the settings it could read");
    QString aside;
    if (keepAsideLocked(&aside)) {
        m_loadProblem = QStringLiteral("The settings file %1 %2; a copy of it was kept as %3 and the program starts "
                                       "with %4.")
                            .arg(m_filePath, problem, aside, startsWith);
        // What still stands in the file's place is replaced with what was read, so that the next start reads that.
        if (QFileInfo::exists(m_filePath) || !m_values.isEmpty())
            persistLocked();
    } else {
        m_loadProblem = QStringLiteral("The settings file %1 %2, and no copy of it could be kept aside; the program "
                                       "starts with %3 and writes no settings over it until a copy can be kept.")
                            .arg(m_filePath, problem, startsWith);
    }
    LogStore::shared().append(QStringLiteral("Defaults"), m_loadProblem, QStringLiteral("Warning"));
}

bool DefaultsStore::keepAsideLocked(QString* asidePath)
{
    if (!m_unreadable)
        return true;
    // Removed by its owner since it was read: nothing is left to keep.
    if (!QFileInfo::exists(m_filePath) && !QFileInfo(m_filePath).isSymLink()) {
        m_unreadable = false;
        return true;
    }
    const QString aside = asideName(m_filePath);
    const bool kept = m_env.keepAside ? m_env.keepAside(m_filePath, aside)
                                      : QFile::rename(m_filePath, aside) || QFile::copy(m_filePath, aside);
    if (!kept)
        return false;
    m_unreadable = false;
    if (asidePath)
        *asidePath = aside;
    return true;
}

QString DefaultsStore::loadProblem() const
{
    QReadLocker lock(&m_lock);
    return m_loadProblem;
}

bool DefaultsStore::contains(const QString& key) const
{
    QReadLocker lock(&m_lock);
    return m_values.contains(key);
}

QVariant DefaultsStore::value(const QString& key) const
{
    QReadLocker lock(&m_lock);
    return m_values.value(key);
}

QStringList DefaultsStore::keys() const
{
    QReadLocker lock(&m_lock);
    return m_values.keys();
}

QVariantMap DefaultsStore::dictionaryRepresentation() const
{
    QReadLocker lock(&m_lock);
    return m_values;
}

namespace {
// The stored value when it has exactly the given type.
template <typename T>
std::optional<T> ofType(const QVariant& v, QMetaType::Type type)
{
    if (v.typeId() != type)
        return std::nullopt;
    return v.value<T>();
}
} // namespace

std::optional<bool> DefaultsStore::boolValue(const QString& key) const
{
    return ofType<bool>(value(key), QMetaType::Bool);
}

std::optional<qint64> DefaultsStore::integerValue(const QString& key) const
{
    return ofType<qint64>(value(key), QMetaType::LongLong);
}

std::optional<double> DefaultsStore::doubleValue(const QString& key) const
{
    const QVariant v = value(key);
    if (const auto whole = ofType<qint64>(v, QMetaType::LongLong))
        return static_cast<double>(*whole);
    return ofType<double>(v, QMetaType::Double);
}

std::optional<QString> DefaultsStore::stringValue(const QString& key) const
{
    return ofType<QString>(value(key), QMetaType::QString);
}

std::optional<QByteArray> DefaultsStore::dataValue(const QString& key) const
{
    return ofType<QByteArray>(value(key), QMetaType::QByteArray);
}

std::optional<QString> DefaultsStore::textValue(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return std::nullopt;
    }
}

bool DefaultsStore::setValue(const QString& key, const QVariant& value)
{
    const auto stored = normalised(value);
    if (!stored)
        return false;
    {
        QWriteLocker lock(&m_lock);
        const auto it = m_values.constFind(key);
        if (it != m_values.cend() && it->typeId() == stored->typeId() && *it == *stored)
            return true;
        m_values.insert(key, *stored);
        persistLocked();
    }
    Q_EMIT changed(key);
    return true;
}

void DefaultsStore::remove(const QString& key)
{
    {
        QWriteLocker lock(&m_lock);
        if (!m_values.remove(key))
            return;
        persistLocked();
    }
    Q_EMIT changed(key);
}

void DefaultsStore::clear()
{
    QStringList removed;
    {
        QWriteLocker lock(&m_lock);
        removed = m_values.keys();
        if (removed.isEmpty())
            return;
        m_values.clear();
        persistLocked();
    }
    for (const QString& key : std::as_const(removed))
        Q_EMIT changed(key);
}

QByteArray DefaultsStore::fileContents() const
{
    QReadLocker lock(&m_lock);
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void DefaultsStore::persistLocked()
{
    QString error;
    if (!writeFileLocked(&error))
        LogStore::shared().append(QStringLiteral("Defaults"),
                                  QStringLiteral("Could not write the settings file %1: %2").arg(m_filePath, error),
                                  QStringLiteral("Warning"));
}

bool DefaultsStore::writeFileLocked(QString* error)
{
    if (m_unreadable) {
        QString aside;
        if (!keepAsideLocked(&aside)) {
            *error = QStringLiteral("the file could not be read at start and no copy of it can be kept aside, so it is "
                                    "left as it is; the change is kept until the program ends");
            return false;
        }
        if (!aside.isEmpty())
            LogStore::shared().append(
                QStringLiteral("Defaults"),
                QStringLiteral("The settings file %1, unreadable at start, was kept as %2 before this write.")
                    .arg(m_filePath, aside),
                QStringLiteral("Warning"));
    }
    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        values.insert(it.key(), encodeValue(it.value()));
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatVersion);
    root.insert(QStringLiteral("values"), values);

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    return writeFileAtomically(m_filePath, QJsonDocument(root).toJson(QJsonDocument::Compact), error);
}

QString defaultsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quillmarsh");
}

QString standardDefaultsPath()
{
    return defaultsDirectory() + QStringLiteral("/com.hollowreed.Quillmarsh.json");
}

QString testSuiteDefaultsPath()
{
    return defaultsDirectory() + QStringLiteral("/com.quillmarsh.tests.json");
}

DefaultsStore& standardDefaults()
{
    static DefaultsStore* store = [] {
        auto* created = new DefaultsStore(standardDefaultsPath());
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return *store;
}

DefaultsStore* testSuiteStoreIfRequested(DefaultsStore& standard, const QString& suitePath)
{
    if (!standard.boolValue(QStringLiteral("isTest")).value_or(false))
        return nullptr;
    auto* suite = new DefaultsStore(suitePath);
    suite->moveToThread(standard.thread());
    return suite;
}

DefaultsStore& sharedDefaults()
{
    static DefaultsStore* store = [] {
        DefaultsStore& standard = standardDefaults();
        DefaultsStore* suite = testSuiteStoreIfRequested(standard, testSuiteDefaultsPath());
        return suite ? suite : &standard;
    }();
    return *store;
}

#include "moc_DefaultsStore.cpp"
