/*
 * Translates the transfer enums to fixed texts and, for the validation type, back again. The
 * reverse lookup compares against what rawValue() returns, so each spelling is written once and
 * the two directions cannot drift apart.
 */
#include "Transfer/TransferTypes.h"

QString rawValue(TransferWorkerValidationType type)
{
    switch (type) {
    case TransferWorkerValidationType::Off:
        return QStringLiteral("Off");
    case TransferWorkerValidationType::Size:
        return QStringLiteral("Size");
    case TransferWorkerValidationType::MD5:
        return QStringLiteral("MD5");
    case TransferWorkerValidationType::Sha256:
        return QStringLiteral("Sha256");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it reads
    // as no validation.
    return QStringLiteral("Off");
}

std::optional<TransferWorkerValidationType> transferWorkerValidationTypeFromRaw(const QString& text)
{
    // A new enumerator must be added to this list as well as to rawValue(), or its own text would
    // come back as nullopt. "MD5" gives the MD5 type, while "md5" or an empty text matches
    // nothing.
    for (auto type : {TransferWorkerValidationType::Off, TransferWorkerValidationType::Size,
                      TransferWorkerValidationType::MD5, TransferWorkerValidationType::Sha256}) {
        if (rawValue(type) == text)
            return type;
    }
    return std::nullopt;
}

QString caseName(TransferWorkerStatus status)
{
    switch (status) {
    case TransferWorkerStatus::New:
        return QStringLiteral("New");
    case TransferWorkerStatus::Started:
        return QStringLiteral("Started");
    case TransferWorkerStatus::Transferring:
        return QStringLiteral("Transferring");
    case TransferWorkerStatus::Cancelled:
        return QStringLiteral("Cancelled");
    case TransferWorkerStatus::Paused:
        return QStringLiteral("Paused");
    case TransferWorkerStatus::Finished:
        return QStringLiteral("Finished");
    }
    // A value outside the enumerators gives a null string, not one of the names above.
    return {};
}

QString caseName(TransferWorkerResult result)
{
    switch (result) {
    case TransferWorkerResult::None:
        return QStringLiteral("None");
    case TransferWorkerResult::Done:
        return QStringLiteral("Done");
    case TransferWorkerResult::Error:
        return QStringLiteral("Error");
    case TransferWorkerResult::CouldNotDetermineDiskSpace:
        return QStringLiteral("CouldNotDetermineDiskSpace");
    case TransferWorkerResult::NotEnoughDiskSpace:
        return QStringLiteral("NotEnoughDiskSpace");
    case TransferWorkerResult::Empty:
        return QStringLiteral("Empty");
    }
    return {};
}
