#include "Transfer/TransferReport.h"

#include "Services/Logger.h"

#include <algorithm>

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

// Writes a line of fixed-width fields into a text of the line's own size.
class FieldWriter {
public:
    explicit FieldWriter(QChar* at) : m_at(at) {}

    // `text` as a field of `width` units: cut when longer, padded with spaces when shorter.
    void field(QStringView text, qsizetype width)
    {
        const qsizetype n = std::min(text.size(), width);
        std::copy_n(text.data(), n, m_at);
        std::fill_n(m_at + n, width - n, QChar(u' '));
        m_at += width;
    }
    // Two texts one after the other as one field of `width` units.
    void field(QStringView first, QStringView second, qsizetype width)
    {
        const qsizetype n = std::min(first.size(), width);
        std::copy_n(first.data(), n, m_at);
        m_at += n;
        field(second, width - n);
    }
    // A path as a field of 50 units, its start replaced by "..." when longer.
    void path(QStringView text)
    {
        if (text.size() <= 50)
            field(text, 50);
        else
            field(u"...", text.right(47), 50);
    }
    QChar* end() const { return m_at; }

private:
    QChar* m_at;
};

} // namespace

// Written straight into a text of the line's own size: the report of a job with many small files formats one such
// line per file, and the log keeps them.
QString TransferReportEntry::description() const
{
    constexpr qsizetype kFieldsWidth = 1 + 40 + 50 + 50 + 20 + 6 + 3 + 40 + 5;
    const QString kind = caseName(type);
    QString out(kind.size() + kFieldsWidth, Qt::Uninitialized);
    FieldWriter line(out.data());
    line.field(kind, u" ", kind.size() + 1);
    line.field(name, 40);
    line.path(sourcePath);
    line.path(destPath);
    switch (copyResult.kind()) {
    case CopyResult::Kind::None:
        line.field(kMarkNone, 20);
        break;
    case CopyResult::Kind::Done:
        line.field(kMarkDone, 20);
        break;
    case CopyResult::Kind::Error:
        line.field(kMarkError, copyResult.message(), 20);
        break;
    }
    line.field(rawValue(validationType), 6);
    line.field(validationResult ? kMarkDone : kMarkError, 3);
    line.field(error, 40);
    line.field(removed ? QStringView(u"Yes", 3) : QStringView(u"No", 2), 5);
    Q_ASSERT(line.end() == out.data() + out.size());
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
