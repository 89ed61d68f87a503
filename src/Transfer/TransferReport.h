#pragma once

#include "Transfer/TransferTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The kind of a report entry: "?", "F" or "D".
enum class TransferReportEntryType { Unknown, File, Dir };

QString rawValue(TransferReportEntryType type);
std::optional<TransferReportEntryType> transferReportEntryTypeFromRaw(const QString& text);
QString caseName(TransferReportEntryType type);

// One source handed to a job, with the reason it was refused.
struct TransferReportSource {
    QString name;
    QString path;
    bool valid = false;
    QString error; // "Transfer to same dir", "Transfer on the spot", empty for a valid source

    // One fixed-width line: name (40), path (50), "true "/"false", error (50).
    QString description() const;
};

// One handled item: the outcome of its copy, its check and its removal.
struct TransferReportEntry {
    QString name;
    TransferReportEntryType type = TransferReportEntryType::Unknown;
    QString sourcePath;
    QString destPath;
    CopyResult copyResult = CopyResult::none();
    TransferWorkerValidationType validationType = TransferWorkerValidationType::Off;
    bool validationResult = false;
    QString error;
    bool removed = false;

    // One fixed-width line: type, name (40), source (50), destination (50), copy mark (20), validation (6),
    // validation mark (3), error (40), removed (5).
    QString description() const;
};

Q_DECLARE_TYPEINFO(TransferReportSource, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(TransferReportEntry, Q_RELOCATABLE_TYPE);

// The record of one job's sources and items, written to the log facade at the end of the run. Only the job's run
// touches it.
class TransferReport {
public:
    explicit TransferReport(QDateTime started = QDateTime::currentDateTime()) : date(std::move(started)) {}

    QDateTime date;
    QList<TransferReportSource> sources;
    QList<TransferReportEntry> entries;
    qint64 totalSize = 0;

    // The lines handed to the log facade by dump(), one per call, in order.
    QStringList lines() const;
    void dump() const;

private:
    // Makes the lines one at a time, in order: a job of many files has as many lines.
    void forEachLine(const std::function<void(const QString&)>& take) const;
};

namespace TransferReportText {
// Pads `text` with spaces to `width` UTF-16 units, or cuts it to its first `width`.
QString padded(const QString& text, int width);
// A text of at most 50 characters stays; a longer one becomes "..." and its last 47.
QString shortened(const QString& path);
} // namespace TransferReportText
