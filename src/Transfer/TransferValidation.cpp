#include "Transfer/TransferRun.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Transfer/FileGatherer.h"

#include <cerrno>
#include <sys/stat.h>

bool TransferRun::validate(const QUrl& source, const QUrl& destination, TransferWorkerValidationType type) const
{
    return validatePaths(
        localPath(source), localPath(destination), [&] { return source; }, [&] { return destination; }, type,
        CopiedSizes{});
}

bool TransferRun::validatePaths(const QString& sourcePath, const QString& destPath, const std::function<QUrl()>& source,
                                const std::function<QUrl()>& destination, TransferWorkerValidationType type,
                                const CopiedSizes& sizes, const std::function<void(const QString&)>& log) const
{
    const auto say = [&log](const QString& text) { log ? log(text) : Logger::log(text); };
    bool ok = false;
    switch (type) {
    case TransferWorkerValidationType::Off:
        return true;
    case TransferWorkerValidationType::MD5:
        return false;
    case TransferWorkerValidationType::Size:
        ok = sizes.known() ? sizesEqual(sizes.source, sizes.destination, say)
                           : sizesMatch(sourcePath, destPath, source(), destination());
        break;
    case TransferWorkerValidationType::Sha256:
        ok = validateSha256(localFileUrl(sourcePath), localFileUrl(destPath));
        break;
    }
    if (!ok) {
        say(QStringLiteral("Validation failed for ") + absoluteString(source()) + QStringLiteral(" and ")
            + absoluteString(destination()));
    }
    return ok;
}

bool TransferRun::validateSize(const QUrl& source, const QUrl& destination) const
{
    return sizesMatch(localPath(source), localPath(destination), source, destination);
}

bool TransferRun::sizesMatch(const QString& sourceLocalPath, const QString& destLocalPath, const QUrl& source,
                             const QUrl& destination) const
{
    struct stat sourceInfo {};
    struct stat destInfo {};
    const QByteArray sourcePath = pathBytes(sourceLocalPath);
    const QByteArray destPath = pathBytes(destLocalPath);
    if (::lstat(sourcePath.constData(), &sourceInfo) != 0 || ::lstat(destPath.constData(), &destInfo) != 0) {
        Logger::warning(errnoText(errno));
        Logger::warning(QStringLiteral("Could not determine size for ") + absoluteString(source)
                        + QStringLiteral(" or ") + absoluteString(destination));
        return false;
    }
    return sizesEqual(sourceInfo.st_size, destInfo.st_size, [](const QString& text) { Logger::log(text); });
}

bool TransferRun::sizesEqual(qint64 source, qint64 destination, const std::function<void(const QString&)>& log) const
{
    if (m_debug) {
        log(QString::number(source));
        log(QString::number(destination));
    }
    return source == destination;
}

bool TransferRun::validateSha256(const QUrl& source, const QUrl& destination) const
{
    const std::optional<QString> a = Hasher::sha256(source);
    const std::optional<QString> b = Hasher::sha256(destination);
    if (m_debug) {
        Logger::log(a.value_or(QString()));
        Logger::log(b.value_or(QString()));
    }
    return a && b && *a == *b;
}
