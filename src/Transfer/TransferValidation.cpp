/*
 * Decides whether a copy matches its source, by size or by SHA-256. The public checks funnel into
 * validatePaths() or sizesMatch(), and both ways of getting sizes end in sizesEqual(). A file that
 * cannot be examined counts as a mismatch.
 */
#include "Transfer/TransferRun.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Transfer/FileGatherer.h"

#include <cerrno>
#include <sys/stat.h>

bool TransferRun::validate(const QString& source, const QString& destination, TransferWorkerValidationType type) const
{
    return validatePaths(source, destination, destination, type, CopiedSizes{});
}

// The check reads `copyPath`; `destPath` appears only in messages, so a copy can be checked under
// one path and reported under another.
bool TransferRun::validatePaths(const QString& sourcePath, const QString& copyPath, const QString& destPath,
                                TransferWorkerValidationType type, const CopiedSizes& sizes,
                                const std::function<void(const QString&)>& log) const
{
    // An empty `log` would throw when called, so the text then goes to Logger.
    const auto say = [&log](const QString& text) { log ? log(text) : Logger::log(text); };
    bool ok = false;
    switch (type) {
    case TransferWorkerValidationType::Off:
        return true;
    case TransferWorkerValidationType::MD5:
        return false;
    case TransferWorkerValidationType::Size:
        // Sizes already known spare two lstat calls. Otherwise sizesMatch() looks them up and
        // writes to Logger directly, not through `log`.
        ok = sizes.known() ? sizesEqual(sizes.source, sizes.destination, say)
                           : sizesMatch(sourcePath, copyPath, destPath);
        break;
    case TransferWorkerValidationType::Sha256:
        ok = validateSha256(sourcePath, copyPath);
        break;
    }
    if (!ok) {
        say(QStringLiteral("Validation failed for ") + fileUrlText(sourcePath) + QStringLiteral(" and ")
            + fileUrlText(destPath));
    }
    return ok;
}

bool TransferRun::validateSize(const QString& source, const QString& destination) const
{
    return sizesMatch(source, destination, destination);
}

bool TransferRun::sizesMatch(const QString& sourcePath, const QString& copyPath, const QString& destPath) const
{
    struct stat sourceInfo {};
    struct stat copyInfo {};
    // lstat does not follow a symbolic link, so a link is measured itself, not its target. If the
    // source fails, the copy is not looked at, and errno belongs to the call that failed.
    if (::lstat(pathBytes(sourcePath).constData(), &sourceInfo) != 0
        || ::lstat(pathBytes(copyPath).constData(), &copyInfo) != 0) {
        // Read errno first: building the next message could overwrite it.
        Logger::warning(errnoText(errno));
        Logger::warning(QStringLiteral("Could not determine size for ") + fileUrlText(sourcePath)
                        + QStringLiteral(" or ") + fileUrlText(destPath));
        return false;
    }
    return sizesEqual(sourceInfo.st_size, copyInfo.st_size, [](const QString& text) { Logger::log(text); });
}

bool TransferRun::sizesEqual(qint64 source, qint64 destination, const std::function<void(const QString&)>& log) const
{
    if (m_debug) {
        log(QString::number(source));
        log(QString::number(destination));
    }
    return source == destination;
}

bool TransferRun::validateSha256(const QString& source, const QString& destination) const
{
    const std::optional<QString> a = Hasher::sha256(source);
    const std::optional<QString> b = Hasher::sha256(destination);
    if (m_debug) {
        Logger::log(a.value_or(QString()));
        Logger::log(b.value_or(QString()));
    }
    // Both hashes must exist, or two unreadable files would compare as equal empty optionals.
    return a && b && *a == *b;
}
