/*
 * Decides whether a source may go to a destination and whether the volume has room for it. A
 * source is compared with the destination as spelled, then by resolved path, then by file
 * identity, and the first match ends the check. A refusal is both a return value and an invalid
 * entry in the report's source list, from which the common reason is later worked out. A second
 * identity check needs the gathered items, as it looks for the destination among the folders
 * inside a source. The room check compares the needs of what will be copied with what the volume
 * reports.
 */
#include "Transfer/TransferRun.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Transfer/TransferPaths.h"

#include <QSet>

#include <sys/stat.h>

using namespace TransferPaths;

namespace {

// commonRefusal() compares these texts with the recorded errors to pick its answer, so a refusal
// recorded with other wording would give None.
const QString kSameDir = QStringLiteral("Transfer to same dir");
const QString kOnTheSpot = QStringLiteral("Transfer on the spot");

} // namespace

void TransferRun::refuse(const QString& standardized, const QString& error)
{
    TransferReportSource source;
    source.name = lastComponent(standardized);
    source.path = fileUrlText(standardized);
    source.valid = false;
    source.error = error;
    m_report->sources.append(source);
}

bool TransferRun::refusedByPath(const QString& s, const QStringList& sourceParts, const QStringList& folderParts,
                                const QStringList& destinationParts)
{
    // Whole components are compared: /a/b holds /a/b/c but not /a/bc. A destination shorter than
    // the source yields a shorter list, which cannot match.
    if (destinationParts.mid(0, sourceParts.size()) == sourceParts) {
        refuse(s, kSameDir);
        return true;
    }
    if (!sourceParts.isEmpty() && folderParts == destinationParts) {
        refuse(s, kOnTheSpot);
        return true;
    }
    return false;
}

SourceRefusal TransferRun::commonRefusal(qsizetype sources) const
{
    const QList<TransferReportSource>& recorded = m_report->sources;
    // The counts differ when some source left no entry, so there is no common reason. The zero
    // test also keeps first() off an empty list.
    if (sources == 0 || recorded.size() != sources)
        return SourceRefusal::None;
    const QString& error = recorded.first().error;
    for (const TransferReportSource& source : recorded) {
        if (source.valid || source.error != error)
            return SourceRefusal::None;
    }
    return error == kOnTheSpot ? SourceRefusal::AlreadyThere
           : error == kSameDir ? SourceRefusal::IntoItself
                               : SourceRefusal::None;
}

bool TransferRun::isValidSource(const QString& source, const QString& destination)
{
    const QString s = standardizedPath(source);
    const QString d = standardizedPath(destination);
    const QStringList sParts = components(s);

    // By path, as spelled, then by resolved path: a favourite reached through a link names the same folder.
    if (refusedByPath(s, sParts, sParts.mid(0, sParts.size() - 1), components(d)))
        return false;
    const QStringList realDParts = components(resolvedPath(d));
    // The folder is the resolved parent of the path as given, not the parent of the resolved
    // source: a dropped link counts as lying where the link is.
    if (refusedByPath(s, components(resolvedPath(s)), components(resolvedPath(parentPath(s))), realDParts))
        return false;

    // By identity: bind mounts and hard links give other paths to the same folder or file.
    if (const auto sourceId = identityOf(s, true)) {
        QStringList walk = realDParts;
        // For /a/b this looks up /a/b, /a and then /, as the empty list is tested only after its
        // lookup. A level without an identity is passed over.
        for (;;) {
            const auto id = identityOf(QLatin1Char('/') + walk.join(QLatin1Char('/')), true);
            if (id && *id == *sourceId) {
                refuse(s, kSameDir);
                return false;
            }
            if (walk.isEmpty())
                break;
            walk.removeLast();
        }
    }
    const auto folderId = identityOf(parentPath(s), true);
    const auto destinationId = identityOf(d, true);
    if (folderId && destinationId && *folderId == *destinationId) {
        refuse(s, kOnTheSpot);
        return false;
    }
    const auto ownId = identityOf(s, false);
    const auto namesake = identityOf(d + QLatin1Char('/') + lastComponent(s), false);
    if (ownId && namesake && *ownId == *namesake) {
        refuse(s, kOnTheSpot);
        return false;
    }
    return true;
}

bool TransferRun::holdsDestination(const QString& source, const QList<GatheredItem>& items, int first,
                                   const QString& destination)
{
    QSet<Identity> above; // the destination and every folder above it
    QStringList walk = components(resolvedPath(standardizedPath(destination)));
    for (;;) {
        if (const auto id = identityOf(QLatin1Char('/') + walk.join(QLatin1Char('/')), true))
            above.insert(*id);
        if (walk.isEmpty())
            break;
        walk.removeLast();
    }
    // Items before `first` belong to sources gathered earlier and must not get this one refused.
    for (qsizetype i = first; i < items.size(); ++i) {
        if (S_ISDIR(items[i].mode) && above.contains(Identity{items[i].device, items[i].inode})) {
            refuse(standardizedPath(source), kSameDir);
            return true;
        }
    }
    return false;
}

TransferRun::DiskSpace TransferRun::hasEnoughDiskSpace(const Gathered& gathered, const QString& destination)
{
    const QByteArray path = pathBytes(destination);
    FreeSpace free;
    if (!m_ops->freeSpace(path.constData(), &free).ok())
        return DiskSpace::Unreadable; // the job's result says so; the reason goes no further

    const SpaceNeeded needed = spaceToCopy(gathered, free.blockSize, free.kind);
    // The needed size comes first, so 500 needed with 400 free logs "500 > 400 = true", which
    // means it does not fit.
    Logger::log(QStringLiteral("Size available: %1 > %2 = %3")
                    .arg(needed.bytes)
                    .arg(free.bytes)
                    .arg(needed.bytes > free.bytes ? QStringLiteral("true") : QStringLiteral("false")));
    // A negative count of free entries skips this test, leaving bytes alone to decide.
    if (free.entries >= 0 && needed.entries > free.entries) {
        Logger::log(QStringLiteral("Files available: %1 > %2 = true").arg(needed.entries).arg(free.entries));
        return DiskSpace::NotEnough;
    }
    return free.bytes >= needed.bytes ? DiskSpace::Enough : DiskSpace::NotEnough;
}
