#include "Transfer/TransferReport.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"

#include <algorithm>

namespace {

// A mark of the copy and check columns, by its UTF-16 units (its width) and by its UTF-8 (as written).
struct Mark {
    QStringView text;
    QByteArrayView utf8;
};
const Mark kMarkNone{u"\u2734\uFE0F", "\u2734\uFE0F"};
const Mark kMarkDone{u"\u2747\uFE0F", "\u2747\uFE0F"};
const Mark kMarkError{u"\U0001F17E\uFE0F", "\U0001F17E\uFE0F"};
const QString kRule = QStringLiteral("----------");
// About the size of an entry's line as the log store keeps it (its padding folded), to reserve room for a report.
constexpr qsizetype kKeptEntryLine = 160;

} // namespace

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

namespace {

// Writes lines of fixed-width fields, their widths counted in UTF-16 units, straight into the log store's own form of
// a line: a report of many small files writes one line per file, most of it the padding of its columns. A field is
// given as UTF-16 text or as ASCII text (a URL's).
class FieldWriter {
public:
    explicit FieldWriter(LogStore::Lines& lines) : m_lines(lines) {}

    // `text` as a field of `width` units: cut when longer, padded with spaces when shorter.
    template <typename View>
    void field(View text, qsizetype width)
    {
        const qsizetype n = std::min(text.size(), width);
        m_lines.append(text.first(n));
        m_lines.appendSpaces(width - n);
    }
    // A mark, then `text`, as one field of `width` units (never narrower than the mark).
    void field(const Mark& mark, QStringView text, qsizetype width)
    {
        Q_ASSERT(width >= mark.text.size());
        m_lines.append(mark.utf8);
        field(text, width - mark.text.size());
    }
    // A path as a field of 50 units, its start replaced by "..." when longer.
    void path(QStringView text)
    {
        if (text.size() <= 50) {
            field(text, 50);
        } else {
            m_lines.append(QLatin1StringView("..."));
            m_lines.append(text.last(47));
        }
    }
    // The ASCII path `start` followed by `rest` as path() writes it.
    void path(QLatin1StringView start, QLatin1StringView rest)
    {
        const qsizetype size = start.size() + rest.size();
        if (size > 50) {
            m_lines.append(QLatin1StringView("..."));
            if (rest.size() < 47)
                m_lines.append(start.last(47 - rest.size()));
            m_lines.append(rest.last(std::min<qsizetype>(rest.size(), 47)));
        } else {
            m_lines.append(start);
            m_lines.append(rest);
            m_lines.appendSpaces(50 - size);
        }
    }
    void spaces(qsizetype count) { m_lines.appendSpaces(count); }
    void text(QStringView text) { m_lines.append(text); }
    void end() { m_lines.endLine(); }

private:
    LogStore::Lines& m_lines;
};

void writeSourceLine(const TransferReportSource& source, LogStore::Lines& lines)
{
    FieldWriter line(lines);
    line.field(QStringView(source.name), 40);
    line.spaces(1);
    line.path(QStringView(source.path));
    line.spaces(1);
    line.text(source.valid ? u"true " : u"false");
    line.spaces(1);
    line.path(QStringView(source.error));
    line.end();
}

// The paths of a renamed folder's item, as its folders' URL texts and the item's encoded path below them.
struct RenamedPaths {
    QLatin1StringView sourceFolder;
    QLatin1StringView destinationFolder;
    QLatin1StringView below;
};

// The fields of one entry's line, as views of texts held elsewhere.
template <typename Paths>
struct EntryFields {
    TransferReportEntryType type;
    QStringView name;
    Paths paths; // std::pair<QStringView, QStringView> (source, destination) or RenamedPaths
    const CopyResult& copyResult;
    TransferWorkerValidationType validationType;
    bool validationResult;
    QStringView error;
    bool removed;
};

void writePaths(FieldWriter& line, std::pair<QStringView, QStringView> paths)
{
    line.path(paths.first);
    line.path(paths.second);
}

void writePaths(FieldWriter& line, const RenamedPaths& paths)
{
    line.path(paths.sourceFolder, paths.below);
    line.path(paths.destinationFolder, paths.below);
}

using EntryPaths = std::pair<QStringView, QStringView>;

template <typename Paths>
void writeEntryLine(const EntryFields<Paths>& e, LogStore::Lines& lines)
{
    const QString kind = caseName(e.type);
    // An error's text is given whole: its column grows past its width, with one space after, when the text needs more.
    const auto grown = [](qsizetype width, qsizetype text) { return text < width ? width : text + 1; };
    FieldWriter line(lines);
    line.field(QStringView(kind), kind.size() + 1);
    line.field(e.name, 40);
    writePaths(line, e.paths);
    switch (e.copyResult.kind()) {
    case CopyResult::Kind::None:
        line.field(kMarkNone, {}, 20);
        break;
    case CopyResult::Kind::Done:
        line.field(kMarkDone, {}, 20);
        break;
    case CopyResult::Kind::Error: {
        const QString& message = e.copyResult.message();
        line.field(kMarkError, message, grown(20, kMarkError.text.size() + message.size()));
        break;
    }
    }
    line.field(QStringView(rawValue(e.validationType)), 6);
    // An item that was not checked (a folder, an item refused or not copied) shows no mark.
    const bool checked = e.validationResult || e.validationType != TransferWorkerValidationType::Off;
    if (checked)
        line.field(e.validationResult ? kMarkDone : kMarkError, {}, 3);
    else
        line.field(QStringView(), 3);
    line.field(e.error, grown(40, e.error.size()));
    line.field(e.removed ? QStringView(u"Yes") : QStringView(u"No"), 5);
    line.end();
}

} // namespace

QString TransferReportSource::description() const
{
    LogStore::Lines lines;
    writeSourceLine(*this, lines);
    return lines.text(0);
}

QString TransferReportEntry::description() const
{
    LogStore::Lines lines;
    writeEntryLine(
        EntryFields<EntryPaths>{
            type, name, {sourcePath, destPath}, copyResult, validationType, validationResult, error, removed},
        lines);
    return lines.text(0);
}

void TransferReportRenamedFolder::append(QStringView relativePath, bool folder)
{
    items.append({relativePaths.size(), relativePath.size(), folder});
    relativePaths.append(relativePath);
}

void TransferReportRenamedFolder::append(QByteArrayView relativePath, bool folder)
{
    const qsizetype at = relativePaths.size();
    appendPathFromBytes(relativePaths, relativePath);
    items.append({at, relativePaths.size() - at, folder});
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

void TransferReportRenamedFolder::writeLine(qsizetype i, Texts& texts, LogStore::Lines& lines) const
{
    const QStringView path = relativePath(i);
    UrlText::writeEncodedPath(texts.below, u"", path);
    const RenamedOutcome outcome = renamedOutcome(items[i].folder, validation);
    const CopyResult done = CopyResult::done();
    writeEntryLine(
        EntryFields<RenamedPaths>{TransferReportEntryType::Unknown,
                                  lastName(path),
                                  {QLatin1StringView(texts.sourceFolder), QLatin1StringView(texts.destinationFolder),
                                   QLatin1StringView(texts.below)},
                                  done,
                                  outcome.validationType,
                                  outcome.validationResult,
                                  {},
                                  outcome.removed},
        lines);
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

LogStore::Lines TransferReport::logLines() const
{
    LogStore::Lines out;
    const qsizetype count = entryCount();
    out.reserve(count * kKeptEntryLine);
    const auto whole = [&out](const QString& text) {
        out.append(text);
        out.endLine();
    };
    whole(kRule + QStringLiteral("\nSources:\n"));
    for (const TransferReportSource& source : sources)
        writeSourceLine(source, out);
    whole(kRule + QStringLiteral("\n# of files: ") + QString::number(count) + QStringLiteral("\ntotal size: ")
          + QString::number(totalSize) + QLatin1Char('\n') + kRule);
    const TransferReportRenamedFolder* textsOf = nullptr;
    TransferReportRenamedFolder::Texts texts;
    forEachPart(
        [&out](const TransferReportEntry& entry) {
            writeEntryLine(EntryFields<EntryPaths>{entry.type,
                                                   entry.name,
                                                   {entry.sourcePath, entry.destPath},
                                                   entry.copyResult,
                                                   entry.validationType,
                                                   entry.validationResult,
                                                   entry.error,
                                                   entry.removed},
                           out);
        },
        [&](const TransferReportRenamedFolder& folder, qsizetype i) {
            if (textsOf != &folder) {
                textsOf = &folder;
                texts.sourceFolder = folder.sourceFolderText.toLatin1();
                texts.destinationFolder = folder.destinationFolderText.toLatin1();
            }
            folder.writeLine(i, texts, out);
        });
    whole(kRule);
    return out;
}

QStringList TransferReport::lines() const
{
    const LogStore::Lines kept = logLines();
    QStringList out;
    out.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        out.append(kept.text(i));
    return out;
}

void TransferReport::dump() const
{
    Logger::log(logLines());
}
