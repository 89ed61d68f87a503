/*
 * Connects the updater with the settings, the user's requests and the notifier. A posted request
 * sets m_userAsked and starts a check; the outcome comes back through checkFinished(), which
 * clears the flag, has message() choose the words and passes them on. Without an updater the same
 * path runs at once with a NotConfigured outcome, so the user still gets an answer.
 */
#include "Services/UpdateService.h"

#include "Model/Settings.h"
#include "Platform/MainBundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Services/Logger.h"

#include <utility>

UpdateService& UpdateService::shared()
{
    // Held by a pointer that is never deleted, so no destructor runs during the exit of the
    // process.
    static UpdateService* service = new UpdateService(platform().updater);
    return *service;
}

UpdateService::UpdateService(std::shared_ptr<Updater> updater, QObject* parent)
    : QObject(parent), m_updater(std::move(updater))
{
    if (m_updater) {
        // The provider is set before automatic checking is switched on, so that a check started by
        // the switch already knows the allowed channels.
        m_updater->setAllowedChannelsProvider(&UpdateService::allowedChannels);
        const bool automatic = Settings::checkForUpdates.read() == SettingUpdateCheck::automatically;
        m_updater->setAutomaticallyChecksForUpdates(automatic);
        connect(m_updater.get(), &Updater::checkFinished, this, &UpdateService::checkFinished);
        Logger::log(QStringLiteral("Update service started, automatic checks %1.")
                        .arg(automatic ? QStringLiteral("on") : QStringLiteral("off")));
    } else {
        Logger::log(QStringLiteral("Update service started without an updater."));
    }
    // Done without an updater too, as the request must then be answered with NotConfigured.
    registerObserver();
}

QSet<QString> UpdateService::allowedChannels()
{
    if (Settings::updateBetaChannelOn.read())
        return {QStringLiteral("beta")};
    return {};
}

void UpdateService::registerObserver()
{
    // A live connection is kept: a second observer would make one request start two checks.
    if (m_observer)
        return;
    m_observer = NotificationCenter::shared().observe(Notifications::appCheckForUpdates, this, [this](const QVariant&) {
        // Set before the check starts, because checkFinished() can run within this very call.
        m_userAsked = true;
        if (m_updater)
            m_updater->checkForUpdates();
        else
            checkFinished({UpdateCheckOutcome::Kind::NotConfigured, {}, {}});
    });
}

UpdateService::Message UpdateService::message(const UpdateCheckOutcome& outcome, bool askedByUser,
                                              const QString& runningVersion)
{
    // Only UpdateFound ignores `askedByUser`; the other outcomes give an empty message for an
    // automatic check, which checkFinished() takes as silence.
    switch (outcome.kind) {
    case UpdateCheckOutcome::Kind::UpdateFound:
        return {QStringLiteral("Quillmarsh %1 is available.").arg(outcome.version),
                QStringLiteral("You are running version %1.").arg(runningVersion)};
    case UpdateCheckOutcome::Kind::UpToDate:
        if (!askedByUser)
            return {};
        return {QStringLiteral("Quillmarsh is up to date."),
                QStringLiteral("Version %1 is the newest version available.").arg(runningVersion)};
    case UpdateCheckOutcome::Kind::NotConfigured:
        if (!askedByUser)
            return {};
        return {QStringLiteral("Updates cannot be checked."),
                QStringLiteral("This copy of Quillmarsh has no update feed set up.")};
    case UpdateCheckOutcome::Kind::Failed:
        if (!askedByUser)
            return {};
        return {QStringLiteral("The check for updates failed."), outcome.reason};
    }
    return {};
}

void UpdateService::checkFinished(const UpdateCheckOutcome& outcome)
{
    // A check the user asked for is answered whatever it found; an automatic one only speaks of a newer version.
    const bool askedByUser = std::exchange(m_userAsked, false);
    const Message said = message(outcome, askedByUser, bundleInfoValue(QStringLiteral("CFBundleShortVersionString")));
    if (said.summary.isEmpty())
        return;
    Logger::log(QStringLiteral("Update check: ") + said.summary);
    // The notifier may be absent; the message has then still reached the log.
    if (const auto& notifier = platform().notifier)
        notifier->notify(said.summary, said.body);
}
