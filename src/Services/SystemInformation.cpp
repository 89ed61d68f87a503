/*
 * Gathers facts about locale, machine and operating system, and hands them out as an installation
 * record or as log lines. The functions without arguments pick the default locale or the usual
 * system paths; their counterparts with arguments do the reading, so they work on other locales
 * and files too. A source that cannot be read gives an absent value or a fallback, never an error.
 * Absent values part ways at the output: toJson() drops the key, lines() prints "_". Nothing is
 * cached, so the record's constructor and lines() each read the files again.
 */
#include "Services/SystemInformation.h"

#include "GlintrowKit/GlintrowEvent.h"
#include "Platform/MainBundle.h"
#include "Services/Logger.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

namespace {
// Turns Qt's empty string, its usual answer for "unknown", into an absent value, so that callers
// have one case to test.
std::optional<QString> nonEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString orPlaceholder(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("_"));
}
} // namespace

LocaleInfo currentLocaleInfo()
{
    return localeInfo(QLocale());
}

LocaleInfo localeInfo(const QLocale& locale)
{
    LocaleInfo info;
    // A locale without a territory, such as "C", leaves the country absent instead of asking for
    // the code of AnyTerritory.
    if (locale.territory() != QLocale::AnyTerritory)
        info.country = nonEmpty(QLocale::territoryToCode(locale.territory()));
    // Taken from the name, not the territory, so it can be there when the country is not: "de_DE"
    // gives "DE", but "C" gives "C".
    info.region = localeRegion(locale.name());
    if (locale.language() != QLocale::AnyLanguage && locale.language() != QLocale::C)
        info.language = nonEmpty(QLocale::languageToCode(locale.language()));
    info.currency = nonEmpty(locale.currencySymbol(QLocale::CurrencyIsoCode));
    return info;
}

std::optional<QString> localeRegion(const QString& identifier)
{
    // With empty parts skipped, "en_US" gives "US", "en_" gives "en", and "_" gives an empty list,
    // which must be caught before last().
    const QStringList parts = identifier.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.last();
}

std::optional<QString> deviceModelFrom(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Device-tree strings end in a NUL byte, which trimmed() would not remove; the cut below
        // does. The read is capped at 4096 bytes, so a longer file is judged by its start.
        QByteArray data = file.read(4096);
        const qsizetype nul = data.indexOf('\0');
        if (nul >= 0)
            data.truncate(nul);
        // A decoder object is used because it remembers malformed input; QString::fromUtf8() would
        // silently put replacement characters into the name.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = QString(decoder.decode(data)).trimmed();
        // Blank or malformed text counts like a missing file: the search goes on with the next
        // path.
        if (decoder.hasError() || text.isEmpty())
            continue;
        return text;
    }
    return std::nullopt;
}

std::optional<QString> deviceModel()
{
    return deviceModelFrom({QStringLiteral("/sys/class/dmi/id/product_name"),
                            QStringLiteral("/sys/firmware/devicetree/base/model"),
                            QStringLiteral("/proc/device-tree/model")});
}

QString threePartVersion(const QString& version)
{
    // Anchored at the start only, so trailing text is ignored, while a text that does not begin
    // with a digit fails to match and becomes "0.0.0".
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = leading.match(version);
    if (!m.hasMatch())
        return QStringLiteral("0.0.0");
    // A group that took no part captures an empty string: for "12" groups 2 and 3 are empty, which
    // gives "12.0.0".
    const auto part = [&m](int i) { return m.captured(i).isEmpty() ? QStringLiteral("0") : m.captured(i); };
    return QStringLiteral("%1.%2.%3").arg(part(1), part(2), part(3));
}

OperatingSystemInfo operatingSystemInfoFrom(const QStringList& osReleasePaths)
{
    QHash<QString, QString> fields;
    for (const QString& path : osReleasePaths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // Lines of KEY=value, the value maybe quoted; comments and blank lines pass.
        for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // At most 0 covers both a line without "=" (-1) and one with an empty key (0).
            if (line.startsWith(QLatin1Char('#')) || eq <= 0)
                continue;
            QString value = line.mid(eq + 1).trimmed();
            // The length test keeps a lone quote from counting as both opening and closing one. A
            // quoted value of 8 characters keeps the 6 from index 1; backslash escapes inside stay
            // as they are.
            if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
                && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            // A key that occurs twice keeps its last value.
            fields.insert(line.left(eq), value);
        }
        // The first file that opens settles it, even without usable fields: values of two files
        // are never mixed.
        break;
    }
    QString name = fields.value(QStringLiteral("PRETTY_NAME"));
    if (name.isEmpty())
        name = fields.value(QStringLiteral("NAME"));
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    return {name, threePartVersion(fields.value(QStringLiteral("VERSION_ID")))};
}

OperatingSystemInfo operatingSystemInfo()
{
    return operatingSystemInfoFrom({QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")});
}

QString deviceType()
{
    return qEnvironmentVariableIsSet("SIMULATOR_DEVICE_NAME") ? QStringLiteral("simulator") : QStringLiteral("desktop");
}

ZqDataInstallation::ZqDataInstallation()
{
    // Each construction makes a new random id, so a record that must keep its identity has to be
    // kept, not built again.
    id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    created_at = QDateTime::currentDateTimeUtc();
    const LocaleInfo locale = currentLocaleInfo();
    locale_country = locale.country;
    locale_region = locale.region;
    locale_language = locale.language;
    locale_currency = locale.currency;
    device_name = deviceModel();
    device_type = deviceType();
    const OperatingSystemInfo os = operatingSystemInfo();
    os_name = os.name;
    os_version = os.version;
    const QVariant version = mainBundleInfo().value(QStringLiteral("CFBundleShortVersionString"));
    // A missing or non-string bundle entry leaves app_version absent, and so out of the JSON.
    if (version.typeId() == QMetaType::QString)
        app_version = version.toString();
}

QJsonObject ZqDataInstallation::toJson() const
{
    QJsonObject o;
    const auto put = [&o](const char* key, const std::optional<QString>& value) {
        if (value)
            o.insert(QLatin1String(key), *value);
    };
    put("id", id);
    // Dividing by 1000.0 keeps the milliseconds as a fraction: 1500 ms become 1.5 s before the
    // offset moves the epoch.
    if (created_at)
        o.insert(QStringLiteral("created_at"),
                 static_cast<double>(created_at->toMSecsSinceEpoch()) / 1000.0 - kGlintrowReferenceDateOffset);
    o.insert(QStringLiteral("opted_in"), opted_in);
    put("locale_country", locale_country);
    put("locale_region", locale_region);
    put("locale_language", locale_language);
    put("locale_currency", locale_currency);
    put("device_name", device_name);
    put("device_type", device_type);
    put("os_name", os_name);
    put("os_version", os_version);
    put("app_version", app_version);
    // A meta map that is present but empty is still written, as an empty object; only an absent
    // one is left out.
    if (meta) {
        QJsonObject m;
        for (auto it = meta->cbegin(); it != meta->cend(); ++it)
            m.insert(it.key(), it.value());
        o.insert(QStringLiteral("meta"), m);
    }
    o.insert(QStringLiteral("dev"), dev);
    return o;
}

QStringList SystemInfo::lines()
{
    const LocaleInfo locale = currentLocaleInfo();
    const OperatingSystemInfo os = operatingSystemInfo();
    return {
        QStringLiteral("version.number: %1 (%2)")
            .arg(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")),
                 bundleInfoValue(QStringLiteral("CFBundleVersion"))),
        QStringLiteral("device.name: ") + orPlaceholder(deviceModel()),
        QStringLiteral("device.type: ") + deviceType(),
        QStringLiteral("os.name: ") + orPlaceholder(nonEmpty(os.name)),
        QStringLiteral("os.version: ") + orPlaceholder(nonEmpty(os.version)),
        QStringLiteral("locale.country: ") + orPlaceholder(locale.country),
        QStringLiteral("locale.region: ") + orPlaceholder(locale.region),
        QStringLiteral("locale.language: ") + orPlaceholder(locale.language),
        QStringLiteral("locale.currency: ") + orPlaceholder(locale.currency),
    };
}

void SystemInfo::log()
{
    Logger::log(QStringLiteral("System information:"));
    for (const QString& line : lines())
        Logger::log(line);
    Logger::log(QStringLiteral("End of system information."));
}
