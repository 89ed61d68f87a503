#pragma once

#include "Platform/LogStore.h"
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

// The items of a folder moved by renaming it whole. Their entries are all alike (the folders made, the files Done,
// checked and removed), so only their paths below the folder are kept, one after another in one text, and each entry
// is made when it is asked for: a folder of many files costs little more than the text of their paths.
struct TransferReportRenamedFolder {
    struct Item {
        qsizetype at = 0; // its path below the two folders ("Photos/2021/a.jpg"), in `relativePaths`
        qsizetype length = 0;
        bool folder = false;
    };
    qsizetype position = 0;        // how many of the report's own entries come before these
    QString sourceFolderText;      // the file URL text of the folder that held the source, ending in "/"
    QString destinationFolderText; // the file URL text of the destination folder, ending in "/"
    TransferWorkerValidationType validation = TransferWorkerValidationType::Off;
    QString relativePaths;
    QList<Item> items;

    void append(QStringView relativePath, bool folder);
    // append() of a path given by its bytes below the two folders (pathFromBytes()).
    void append(QByteArrayView relativePath, bool folder);
    QStringView relativePath(qsizetype i) const;
    TransferReportEntry entry(qsizetype i) const;
    // The folders' URL texts as bytes, and room for an item's encoded path below them: kept from one line to the next.
    struct Texts {
        QByteArray sourceFolder;
        QByteArray destinationFolder;
        QByteArray below;
    };
    // Writes entry(i)'s line.
    void writeLine(qsizetype i, Texts& texts, LogStore::Lines& lines) const;
};

Q_DECLARE_TYPEINFO(TransferReportSource, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(TransferReportEntry, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(TransferReportRenamedFolder::Item, Q_RELOCATABLE_TYPE);

// The record of one job's sources and items, written to the log facade at the end of the run. Only the job's run
// touches it.
class TransferReport {
public:
    explicit TransferReport(QDateTime started = QDateTime::currentDateTime()) : date(std::move(started)) {}

    QDateTime date;
    QList<TransferReportSource> sources;
    QList<TransferReportEntry> entries;
    QList<TransferReportRenamedFolder> renamed; // each among `entries` at its position
    qint64 totalSize = 0;

    // Every entry in order: `entries` with those of the renamed folders among them.
    QList<TransferReportEntry> allEntries() const;

    // The lines handed to the log facade by dump(), in order.
    QStringList lines() const;
    // Logs the lines as one batch.
    void dump() const;

private:
    LogStore::Lines logLines() const;
    // Hands over every entry in order: the report's own, and the renamed folders' items among them.
    void forEachPart(const std::function<void(const TransferReportEntry&)>& takeEntry,
                     const std::function<void(const TransferReportRenamedFolder&, qsizetype)>& takeRenamed) const;
    qsizetype entryCount() const;
};
