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

namespace {

// Appends `text` as a field of `width` characters: cut when longer, padded with spaces when shorter.
void appendField(QString& out, QStringView text, int width)
{
    const qsizetype start = out.size();
    out.append(text);
    out.resize(start + width, QLatin1Char(' '));
}

// Appends a path as a field of 50 characters, its start replaced by "..." when longer.
void appendPathField(QString& out, const QString& path)
{
    if (path.size() <= 50) {
        appendField(out, path, 50);
        return;
    }
    out.append(QLatin1String("..."));
    out.append(QStringView(path).right(47));
}

} // namespace

// Built in one buffer of the line's own size: the report of a job with many small files formats one such line per
// file, and the log keeps them.
QString TransferReportEntry::description() const
{
    constexpr qsizetype kFieldsWidth = 1 + 40 + 50 + 50 + 20 + 6 + 3 + 40 + 5;
    const QString kind = caseName(type);
    QString out;
    out.reserve(kind.size() + kFieldsWidth);
    out.append(kind);
    out.append(QLatin1Char(' '));
    appendField(out, name, 40);
    appendPathField(out, sourcePath);
    appendPathField(out, destPath);
    const qsizetype markStart = out.size();
    switch (copyResult.kind()) {
    case CopyResult::Kind::None:
        out.append(kMarkNone);
        break;
    case CopyResult::Kind::Done:
        out.append(kMarkDone);
        break;
    case CopyResult::Kind::Error:
        out.append(kMarkError);
        out.append(copyResult.message());
        break;
    }
    out.resize(markStart + 20, QLatin1Char(' '));
    appendField(out, rawValue(validationType), 6);
    appendField(out, validationResult ? kMarkDone : kMarkError, 3);
    appendField(out, error, 40);
    appendField(out, removed ? QStringLiteral("Yes") : QStringLiteral("No"), 5);
    return out;
}

void TransferReport::forEachLine(const std::function<void(const QString&)>& take) const
{
    take(kRule + QStringLiteral("\nSources:\n"));
    for (const TransferReportSource& source : sources)
        take(source.description());
    take(kRule + QStringLiteral("\n# of files: ") + QString::number(entries.size()) + QStringLiteral("\ntotal size: ")
         + QString::number(totalSize) + QLatin1Char('\n') + kRule);
    for (const TransferReportEntry& entry : entries)
        take(entry.description());
    take(kRule);
}

QStringList TransferReport::lines() const
{
    QStringList out;
    forEachLine([&](const QString& line) { out.append(line); });
    return out;
}

void TransferReport::dump() const
{
    forEachLine([](const QString& line) { Logger::log(line); });
}
