#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Facts about the machine and the installation, gathered afresh at each call. They feed the start-up log and the
// header of the exported logs.

struct LocaleInfo {
    std::optional<QString> country;
    std::optional<QString> region;
    std::optional<QString> language;
    std::optional<QString> currency;
};

// Country, region, language and currency of the current (default) locale.
LocaleInfo currentLocaleInfo();
LocaleInfo localeInfo(const QLocale& locale);
// The last part of a locale identifier split at "_" (empty parts dropped); nothing when no part remains.
std::optional<QString> localeRegion(const QString& identifier);

// The machine model: the firmware's product name, else the device-tree model, else nothing.
std::optional<QString> deviceModel();
// The first of `paths` that holds UTF-8 text, cut at its first NUL and trimmed; nothing when none does.
std::optional<QString> deviceModelFrom(const QStringList& paths);

struct OperatingSystemInfo {
    QString name;
    QString version; // major.minor.patch
};
// The distribution's name and version, from /etc/os-release (or /usr/lib/os-release).
OperatingSystemInfo operatingSystemInfo();
// The same from the first readable of `osReleasePaths`: the name is PRETTY_NAME, else NAME, else "Linux"; the version
// is VERSION_ID in three parts ("12" -> "12.0.0"; "0.0.0" when there is none).
OperatingSystemInfo operatingSystemInfoFrom(const QStringList& osReleasePaths);
// The leading numbers of a version text as major.minor.patch ("6.1" -> "6.1.0", "6.1.0-13-amd64" -> "6.1.0").
QString threePartVersion(const QString& version);

// "simulator" when SIMULATOR_DEVICE_NAME is set (even empty), otherwise "desktop".
QString deviceType();

// The installation record: version, device, operating system and locale.
struct ZqDataInstallation {
    ZqDataInstallation();

    std::optional<QString> id;
    std::optional<QDateTime> created_at;
    bool opted_in = true;
    std::optional<QString> locale_country;
    std::optional<QString> locale_region;
    std::optional<QString> locale_language;
    std::optional<QString> locale_currency;
    std::optional<QString> device_name;
    std::optional<QString> device_type;
    std::optional<QString> os_name;
    std::optional<QString> os_version;
    std::optional<QString> app_version;
    std::optional<QMap<QString, QJsonValue>> meta;
    bool dev = false;

    // Keys are the field names; absent optional fields are left out, the two flags are always there. The date is
    // written as seconds since 2001-01-01 UTC.
    QJsonObject toJson() const;
};

class SystemInfo {
public:
    SystemInfo() = delete;
    // The lines handed to the log facade at start-up, in order; "_" stands for a missing value.
    static QStringList lines();
    // Hands the system information to the log facade.
    static void log();
};
