/*
 * Compares two version texts without side effects to decide what a launch owes the user, then
 * carries the decision out through the settings and a link opener.
 */
#include "QuillApp/UpdateInfoCheck.h"

#include "Model/Settings.h"
#include "Services/Logger.h"

#include <QVersionNumber>

UpdateInfoOutcome updateInfoOutcome(const QString& stored, const QString& running)
{
    if (stored == QLatin1String("0.0"))
        return {false, running};
    if (stored == running)
        return {};
    // Normalizing drops trailing zeros: stored "2.1" against running "2.1.0" differs as text but
    // compares equal here, so nothing opens and nothing is stored.
    const QVersionNumber runningVersion = QVersionNumber::fromString(running).normalized();
    if (runningVersion.isNull())
        return {};
    const QVersionNumber storedVersion = QVersionNumber::fromString(stored).normalized();
    if (QVersionNumber::compare(storedVersion, runningVersion) < 0)
        return {true, running};
    return {};
}

void runUpdateInfoCheck(const QString& runningVersion, const std::function<void(const QString& link)>& openLink)
{
    const QString stored = Settings::updateInfoScreenShownInVersion.read();
    const UpdateInfoOutcome outcome = updateInfoOutcome(stored, runningVersion);
    Logger::log(QStringLiteral("Update information last shown for version ") + stored);
    if (outcome.openWindow && openLink)
        openLink(QStringLiteral("myApp://updateInfo"));
    // The optional is empty when nothing is due, which leaves the stored version untouched.
    if (outcome.versionToStore)
        Settings::updateInfoScreenShownInVersion.write(*outcome.versionToStore);
}
