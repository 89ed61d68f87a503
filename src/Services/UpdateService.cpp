#include "Services/UpdateService.h"

#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Services/Logger.h"

UpdateService& UpdateService::shared()
{
    static UpdateService* service = new UpdateService(platform().updater);
    return *service;
}

UpdateService::UpdateService(std::shared_ptr<Updater> updater, QObject* parent)
    : QObject(parent), m_updater(std::move(updater))
{
    if (m_updater) {
        m_updater->setAllowedChannelsProvider(&UpdateService::allowedChannels);
        const bool automatic = Settings::checkForUpdates.read() == SettingUpdateCheck::automatically;
        m_updater->setAutomaticallyChecksForUpdates(automatic);
        Logger::log(QStringLiteral("Update service started, automatic checks %1.")
                        .arg(automatic ? QStringLiteral("on") : QStringLiteral("off")));
    } else {
        Logger::log(QStringLiteral("Update service started without an updater."));
    }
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
    if (m_observer)
        return;
    m_observer = NotificationCenter::shared().observe(Notifications::appCheckForUpdates, this, [this](const QVariant&) {
        if (m_updater)
            m_updater->checkForUpdates();
    });
}
