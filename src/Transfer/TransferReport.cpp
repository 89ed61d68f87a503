#include "Transfer/TransferReport.h"

#include "Model/Urls.h"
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

// Writes a line of fixed-width fields into a text of the line's own size. The units are written as char16_t, which
// the compiler copies and fills in blocks (a report line is mostly padding).
class FieldWriter {
public:
    explicit FieldWriter(QChar* at) : m_at(reinterpret_cast<char16_t*>(at)) {}

    // `text` as a field of `width` units: cut when longer, padded with spaces when shorter.
    void field(QStringView text, qsizetype width)
    {
        const qsizetype n = std::min(text.size(), width);
        std::copy_n(text.utf16(), n, m_at);
        std::fill_n(m_at + n, width - n, u' ');
        m_at += width;
    }
    // Two texts one after the other as one field of `width` units.
    void field(QStringView first, QStringView second, qsizetype width)
    {
        const qsizetype n = std::min(first.size(), width);
        std::copy_n(first.utf16(), n, m_at);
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
    const QChar* end() const { return reinterpret_cast<const QChar*>(m_at); }

private:
    char16_t* m_at;
};

// The fields of one entry's line, as views of texts held elsewhere.
struct EntryFields {
    TransferReportEntryType type;
    QStringView name;
    QStringView sourcePath;
    QStringView destPath;
    const CopyResult& copyResult;
    TransferWorkerValidationType validationType;
    bool validationResult;
    QStringView error;
    bool removed;
};

// Written straight into a text of the line's own size: the report of a job with many small files formats one such
// line per file, and the log keeps them.
QString entryLine(const EntryFields& e)
{
    constexpr qsizetype kFieldsWidth = 1 + 40 + 50 + 50 + 20 + 6 + 3 + 40 + 5;
    const QString kind = caseName(e.type);
    // An error's text is given whole: its column grows past its width, with one space after, when the text needs more.
    const auto grown = [](qsizetype width, qsizetype text) { return text < width ? width : text + 1; };
    const qsizetype copyWidth =
        e.copyResult.isError() ? grown(20, kMarkError.size() + e.copyResult.message().size()) : 20;
    const qsizetype errorWidth = grown(40, e.error.size());
    QString out(kind.size() + kFieldsWidth - 20 + copyWidth - 40 + errorWidth, Qt::Uninitialized);
    FieldWriter line(out.data());
    line.field(kind, u" ", kind.size() + 1);
    line.field(e.name, 40);
    line.path(e.sourcePath);
    line.path(e.destPath);
    switch (e.copyResult.kind()) {
    case CopyResult::Kind::None:
        line.field(kMarkNone, 20);
        break;
    case CopyResult::Kind::Done:
        line.field(kMarkDone, 20);
        break;
    case CopyResult::Kind::Error:
        line.field(kMarkError, e.copyResult.message(), copyWidth);
        break;
    }
    line.field(rawValue(e.validationType), 6);
    // An item that was not checked (a folder, an item refused or not copied) shows no mark.
    const bool checked = e.validationResult || e.validationType != TransferWorkerValidationType::Off;
    line.field(!checked ? QStringView() : e.validationResult ? kMarkDone : kMarkError, 3);
    line.field(e.error, errorWidth);
    line.field(e.removed ? QStringView(u"Yes", 3) : QStringView(u"No", 2), 5);
    Q_ASSERT(line.end() == out.data() + out.size());
    return out;
}

} // namespace

QString TransferReportEntry::description() const
{
    return entryLine({type, name, sourcePath, destPath, copyResult, validationType, validationResult, error, removed});
}

void TransferReportRenamedFolder::append(QStringView relativePath, bool folder)
{
    items.append({relativePaths.size(), relativePath.size(), folder});
    relativePaths.append(relativePath);
}

QStringView TransferReportRenamedFolder::relativePath(qsizetype i) const
{
    return QStringView(relativePaths).sliced(items[i].at, items[i].length);
}

namespace {

QStringView lastName(QStringView relativePath)
{
    return relativePath.sliced(relativePath.lastIndexOf(QLatin1Char('/')) + 1);
}

// What a renamed item's entry says besides its paths: a folder as one made at the destination; a file, the very file
// under its new name, as checked against itself and removed from its old name.
struct RenamedOutcome {
    TransferWorkerValidationType validationType = TransferWorkerValidationType::Off;
    bool validationResult = false;
    bool removed = false;
};

RenamedOutcome renamedOutcome(bool folder, TransferWorkerValidationType validation)
{
    return folder ? RenamedOutcome{} : RenamedOutcome{validation, true, true};
}

} // namespace

TransferReportEntry TransferReportRenamedFolder::entry(qsizetype i) const
{
    const QStringView path = relativePath(i);
    TransferReportEntry out;
    out.name = lastName(path).toString();
    out.sourcePath = UrlText::withEncodedPath(sourceFolderText, path);
    out.destPath = UrlText::withEncodedPath(destinationFolderText, path);
    out.copyResult = CopyResult::done();
    const RenamedOutcome outcome = renamedOutcome(items[i].folder, validation);
    out.validationType = outcome.validationType;
    out.validationResult = outcome.validationResult;
    out.removed = outcome.removed;
    return out;
}

QString TransferReportRenamedFolder::description(qsizetype i, QString& source, QString& destination) const
{
    const QStringView path = relativePath(i);
    UrlText::writeEncodedPath(source, sourceFolderText, path);
    UrlText::writeEncodedPath(destination, destinationFolderText, path);
    const RenamedOutcome outcome = renamedOutcome(items[i].folder, validation);
    const CopyResult done = CopyResult::done();
    return entryLine({TransferReportEntryType::Unknown,
                      lastName(path),
                      source,
                      destination,
                      done,
                      outcome.validationType,
                      outcome.validationResult,
                      {},
                      outcome.removed});
}

qsizetype TransferReport::entryCount() const
{
    qsizetype count = entries.size();
    for (const TransferReportRenamedFolder& folder : renamed)
        count += folder.items.size();
    return count;
}

void TransferReport::forEachPart(
    const std::function<void(const TransferReportEntry&)>& takeEntry,
    const std::function<void(const TransferReportRenamedFolder&, qsizetype)>& takeRenamed) const
{
    auto folder = renamed.cbegin();
    const auto takeRenamedAt = [&](qsizetype position) {
        for (; folder != renamed.cend() && folder->position == position; ++folder) {
            for (qsizetype i = 0; i < folder->items.size(); ++i)
                takeRenamed(*folder, i);
        }
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        takeRenamedAt(i);
        takeEntry(entries[i]);
    }
    takeRenamedAt(entries.size());
}

QList<TransferReportEntry> TransferReport::allEntries() const
{
    QList<TransferReportEntry> out;
    out.reserve(entryCount());
    forEachPart([&out](const TransferReportEntry& entry) { out.append(entry); },
                [&out](const TransferReportRenamedFolder& folder, qsizetype i) { out.append(folder.entry(i)); });
    return out;
}

void TransferReport::forEachLine(const std::function<void(const QString&)>& take) const
{
    take(kRule + QStringLiteral("\nSources:\n"));
    for (const TransferReportSource& source : sources)
        take(source.description());
    take(kRule + QStringLiteral("\n# of files: ") + QString::number(entryCount()) + QStringLiteral("\ntotal size: ")
         + QString::number(totalSize) + QLatin1Char('\n') + kRule);
    QString source;
    QString destination; // room for the URL texts of every renamed item's line in turn
    forEachPart([&take](const TransferReportEntry& entry) { take(entry.description()); },
                [&](const TransferReportRenamedFolder& folder, qsizetype i) {
                    take(folder.description(i, source, destination));
                });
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
