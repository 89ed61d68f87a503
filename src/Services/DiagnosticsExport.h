#pragma once

#include "Platform/LogStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DefaultsStore;
class FileChooser;

// The two support exports of the settings screen. Each asks for a place through the save chooser without blocking
// and writes its file only when the user confirms; a cancel writes nothing and logs nothing. Outcomes go to the log
// facade.
//  - Configuration: the standard store's settings (never the test suite's) as an XML property list, read before the
//    chooser opens.
//  - Logs: a header with the version, machine and locale facts, then the process's own log lines of the 300
//    seconds before the user confirmed.
class DiagnosticsExport {
public:
    struct Environment {
        std::shared_ptr<FileChooser> chooser;
        std::function<QDateTime()> now;
        QTimeZone timeZone; // names and log lines are written in this zone
        LogStore* logs = nullptr;
        DefaultsStore* settings = nullptr;
        QString subsystem; // the program's identifier, shown in every log line
    };
    // The platform's chooser, the system clock and zone, the process's log store and the standard defaults.
    static Environment defaultEnvironment();

    explicit DiagnosticsExport(Environment environment = defaultEnvironment());

    void exportConfig() const;
    void exportLogs() const;

    // "quillmarsh_logs_20260314_093005.txt" for the given moment.
    QString fileName(const QString& prefix, const QDateTime& moment, const QString& extension) const;
    // The exported log text for `entries` (already chosen), with the installation header.
    QByteArray logText(const std::vector<LogStore::Entry>& entries) const;
    // The settings as an XML property list (keys sorted, values typed).
    static QByteArray propertyList(const QVariantMap& values);

    static constexpr int logWindowSeconds = 300;

private:
    // Asks for a place under the title `title`, suggesting `prefix`, the time and `extension`, and once the user
    // confirms one writes what `contents` then gives (nothing when it gives nothing) and logs the outcome.
    void saveAs(const QString& title, const QString& message, const QString& prefix, const QString& extension,
                std::function<std::optional<QByteArray>()> contents) const;

    Environment m_env;
};

// The settings screen's "Export Config".
class LogConfig {
public:
    LogConfig() = delete;
    static void exportConfig();
};
