#include "Transfer/TransferReport.h"

#include "Services/Logger.h"

namespace {

const QString kMarkNone = QStringLiteral("\u2734\uFE0F");
const QString kMarkDone = QStringLiteral("\u2747\uFE0F");
const QString kMarkError = QString::fromUtf16(u"\U0001F17E\uFE0F");
const QString kRule = QStringLiteral("----------");

} // namespace

namespace TransferReportText {

QString padded(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QString shortened(const QString& path)
{
    if (path.size() <= 50)
        return path;
    return QStringLiteral("...") + path.right(47);
}

} // namespace TransferReportText

using TransferReportText::padded;
using TransferReportText::shortened;

QString rawValue(TransferReportEntryType type)
{
    switch (type) {
    case TransferReportEntryType::Unknown:
        return QStringLiteral("?");
    case TransferReportEntryType::File:
        return QStringLiteral("F");
    case TransferReportEntryType::Dir:
        return QStringLiteral("D");
    }
    return QStringLiteral("?");
}

std::optional<TransferReportEntryType> transferReportEntryTypeFromRaw(const QString& text)
{
    for (auto type : {TransferReportEntryType::Unknown, TransferReportEntryType::File, TransferReportEntryType::Dir}) {
        if (rawValue(type) == text)
            return type;
    }
    return std::nullopt;
}

QString caseName(TransferReportEntryType type)
{
    switch (type) {
    case TransferReportEntryType::Unknown:
        return QStringLiteral("Unknown");
    case TransferReportEntryType::File:
        return QStringLiteral("File");
    case TransferReportEntryType::Dir:
        return QStringLiteral("Dir");
    }
    return QStringLiteral("Unknown");
}

QString TransferReportSource::description() const
{
    return padded(name, 40) + QLatin1Char(' ') + padded(shortened(path), 50) + QLatin1Char(' ')
        + (valid ? QStringLiteral("true ") : QStringLiteral("false")) + QLatin1Char(' ')
        + padded(shortened(error), 50);
}

QString TransferReportEntry::description() const
{
    QString copyMark;
    switch (copyResult.kind()) {
    case CopyResult::Kind::None:
        copyMark = kMarkNone;
        break;
    case CopyResult::Kind::Done:
        copyMark = kMarkDone;
        break;
    case CopyResult::Kind::Error:
        copyMark = kMarkError + copyResult.message();
        break;
    }
    return caseName(type) + QLatin1Char(' ') + padded(name, 40) + padded(shortened(sourcePath), 50)
        + padded(shortened(destPath), 50) + padded(copyMark, 20) + padded(rawValue(validationType), 6)
        + padded(validationResult ? kMarkDone : kMarkError, 3) + padded(error, 40)
        + padded(removed ? QStringLiteral("Yes") : QStringLiteral("No"), 5);
}

QStringList TransferReport::lines() const
{
    QStringList out;
    out.append(kRule + QStringLiteral("\nSources:\n"));
    for (const TransferReportSource& source : sources)
        out.append(source.description());
    out.append(kRule + QStringLiteral("\n# of files: ") + QString::number(entries.size())
               + QStringLiteral("\ntotal size: ") + QString::number(totalSize) + QLatin1Char('\n') + kRule);
    for (const TransferReportEntry& entry : entries)
        out.append(entry.description());
    out.append(kRule);
    return out;
}

void TransferReport::dump() const
{
    for (const QString& line : lines())
        Logger::log(line);
}
