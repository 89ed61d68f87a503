/*
 * Saves the app's settings or its recent log to a file the user picks. Both exports hand saveAs()
 * a function that yields the bytes, and it runs only once a path has been confirmed. The settings
 * are captured before the chooser opens, whereas the log is collected after the confirmation.
 * Chooser, clock, time zone, log store and settings all come from the Environment, so a caller can
 * supply its own.
 */
#include "Services/DiagnosticsExport.h"

#include "Platform/AtomicFile.h"
#include "Platform/DefaultsStore.h"
#include "Platform/FileChooser.h"
#include "Platform/MainBundle.h"
#include "Platform/OwnerRights.h"
#include "Platform/PlatformServices.h"
#include "Services/Logger.h"
#include "Services/SystemInformation.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace {
const QString kSaveLogsTitle = QStringLiteral("Save Logs");
const QString kSaveConfigTitle = QStringLiteral("Save Config");
const QString kSaveFailed = QStringLiteral("Failed to access or save logs: ");
const QString kSaved = QStringLiteral("Logs saved successfully to ");

// Declared ahead because dictionaries and values call each other for nested data.
void writeValue(QXmlStreamWriter& xml, const QVariant& value);

void writeDictionary(QXmlStreamWriter& xml, const QVariantMap& values)
{
    xml.writeStartElement(QStringLiteral("dict"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) { // QVariantMap keeps its keys sorted
        // A property list pairs a key with the element right after it, so the key must be written
        // immediately before its value.
        xml.writeTextElement(QStringLiteral("key"), it.key());
        writeValue(xml, it.value());
    }
    xml.writeEndElement();
}

void writeValue(QXmlStreamWriter& xml, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // A boolean has no text: the element's name is itself the value.
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough to read the same double back; 0.1 is written as
        // 0.10000000000000001.
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        break;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case QMetaType::QDateTime:
        // The Z in the pattern is plain text, so the time has to be converted to UTC first:
        // 14:30:00 at two hours ahead of UTC becomes 12:30:00Z. Fractions of a second are dropped.
        xml.writeTextElement(QStringLiteral("date"),
                             value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
        break;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        xml.writeStartElement(QStringLiteral("array"));
        // Items go through writeValue() again, so lists and maps may be nested; an empty list
        // still gives an array element.
        for (const QVariant& item : value.toList())
            writeValue(xml, item);
        xml.writeEndElement();
        break;
    case QMetaType::QVariantMap:
        writeDictionary(xml, value.toMap());
        break;
    // Anything else is written as its text, which is empty for a type that QVariant cannot turn
    // into a string.
    default:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        break;
    }
}
} // namespace

DiagnosticsExport::Environment DiagnosticsExport::defaultEnvironment()
{
    Environment env;
    env.chooser = platform().fileChooser;
    // A function rather than a stored time, because the clock is asked again at each use: once for
    // the suggested file name and once for the log window.
    env.now = [] { return QDateTime::currentDateTime(); };
    env.timeZone = QTimeZone::systemTimeZone();
    // The log store and the settings are held by pointer and not owned, so they must outlive every
    // copy of the environment, including the one a pending save keeps.
    env.logs = &LogStore::shared();
    env.settings = &standardDefaults();
    env.subsystem = bundleInfoValue(QStringLiteral("CFBundleIdentifier"));
    return env;
}

DiagnosticsExport::DiagnosticsExport(Environment environment) : m_env(std::move(environment))
{
}

QString DiagnosticsExport::fileName(const QString& prefix, const QDateTime& moment, const QString& extension) const
{
    // Shown in the environment's zone, whatever zone the moment carries. A log saved at 09:07:02
    // gets a name ending in _090702.txt, and the year-first pattern makes names sort by time.
    return prefix + moment.toTimeZone(m_env.timeZone).toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
}

QByteArray DiagnosticsExport::propertyList(const QVariantMap& values)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1); // one tab per level
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeDictionary(xml, values);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void DiagnosticsExport::exportConfig() const
{
    if (!m_env.settings)
        return;
    // Read as the user whose folders hold it could, and never waited on: a named pipe or a device there is refused.
    if (const QString problem = m_env.settings->readFile().problem; !problem.isEmpty()) {
        Logger::warning(QStringLiteral("Error exporting UserDefaults plist: ") + problem);
        return;
    }
    // Taken before the chooser opens, so settings changed while it is open are not in the file.
    const QByteArray bytes = propertyList(m_env.settings->dictionaryRepresentation());
    saveAs(kSaveConfigTitle, QStringLiteral("Choose a location to save your app config."),
           QStringLiteral("quillmarsh_config_"), QStringLiteral(".plist"),
           [bytes] { return std::optional<QByteArray>(bytes); });
}

QByteArray DiagnosticsExport::logText(const std::vector<LogStore::Entry>& entries) const
{
    // A missing or empty fact becomes "_", which keeps each fact on its own fixed line of the
    // header.
    const auto orPlaceholder = [](const std::optional<QString>& v) {
        return v && !v->isEmpty() ? *v : QStringLiteral("_");
    };
    const LocaleInfo locale = currentLocaleInfo();
    const OperatingSystemInfo os = operatingSystemInfo();
    const QStringList facts{orPlaceholder(deviceModel()),  orPlaceholder(os.name),       orPlaceholder(os.version),
                            orPlaceholder(locale.country), orPlaceholder(locale.region), orPlaceholder(locale.language),
                            orPlaceholder(locale.currency)};
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(entries.size()));
    for (const LogStore::Entry& e : entries) {
        // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
        // message stays as it is. Chained calls would replace it.
        lines.append(QStringLiteral("[%1] [%2] [%3] %4")
                         .arg(e.time.toTimeZone(m_env.timeZone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                              m_env.subsystem, e.category, e.message));
    }
    // Layout: the version and build line, one line per fact, a dashed rule between blank lines,
    // then one line per log entry.
    const QString text = bundleInfoValue(QStringLiteral("CFBundleShortVersionString")) + QStringLiteral(" build ")
                         + bundleInfoValue(QStringLiteral("CFBundleVersion")) + QLatin1Char('\n')
                         + facts.join(QLatin1Char('\n')) + QStringLiteral("\n\n---------\n\n")
                         + lines.join(QLatin1Char('\n'));
    return text.toUtf8();
}

void DiagnosticsExport::exportLogs() const
{
    // The callback gets its own copy of the environment instead of this, because the user may
    // answer the chooser after this object is gone.
    const Environment env = m_env;
    saveAs(kSaveLogsTitle, QStringLiteral("Choose a location to save your app logs."),
           QStringLiteral("quillmarsh_logs_"), QStringLiteral(".txt"), [env]() -> std::optional<QByteArray> {
               if (!env.logs) {
                   Logger::warning(kSaveFailed + QStringLiteral("the log store is not available"));
                   return std::nullopt;
               }
               // Counted back from the confirmation; Qt's own messages belong to another subsystem.
               const QDateTime since = env.now().addSecs(-logWindowSeconds);
               std::vector<LogStore::Entry> entries;
               for (LogStore::Entry& e : env.logs->entriesSince(since)) {
                   if (e.category != QLatin1String("Qt"))
                       entries.push_back(std::move(e));
               }
               return DiagnosticsExport(env).logText(entries);
           });
}

void DiagnosticsExport::saveAs(const QString& title, const QString& message, const QString& prefix,
                               const QString& extension, std::function<std::optional<QByteArray>()> contents) const
{
    // Without a chooser the export ends silently, and contents is never called.
    if (!m_env.chooser)
        return;
    // The suggested name carries the time the chooser opens, not the time of the confirmation.
    m_env.chooser->chooseSaveLocation(SaveChoice{title,
                                                 message,
                                                 fileName(prefix, m_env.now(), extension),
                                                 {QStringLiteral("Text files (*%1)").arg(extension)}},
                                      [contents = std::move(contents)](std::optional<QString> path) {
                                          // No path or an empty one means nothing was chosen:
                                          // nothing is collected, written or logged.
                                          if (!path || path->isEmpty())
                                              return;
                                          const std::optional<QByteArray> bytes = contents();
                                          // The function that returned nothing has already logged
                                          // why, so no second message follows.
                                          if (!bytes)
                                              return;
                                          // Filled in beforehand for the case where the rights are
                                          // not obtained: the write is then never called, and this
                                          // text, with the problem in brackets, is what the
                                          // warning shows.
                                          QString error = QStringLiteral("this run cannot work with the rights of the "
                                                                         "user whose folder it is");
                                          // In another user's folders, written with that user's rights (a link
                                          // there leads only where that user may write).
                                          const OwnerRights rights(QFileInfo(*path).absolutePath());
                                          if (!rights.taken())
                                              error += QStringLiteral(" (%1)").arg(rights.problem());
                                          // The order of the test matters: the write starts only
                                          // once the rights are taken, and rights stays in scope
                                          // until it has finished.
                                          if (rights.taken() && writeFileAtomically(*path, *bytes, &error))
                                              Logger::log(kSaved + *path);
                                          else
                                              Logger::warning(kSaveFailed + error);
                                      });
}

void LogConfig::exportConfig()
{
    // The temporary object is gone when this statement ends, possibly before the user answers;
    // that works because the callbacks passed to the chooser hold copies and no pointer to it.
    DiagnosticsExport().exportConfig();
}
