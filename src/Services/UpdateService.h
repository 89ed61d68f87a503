#pragma once

#include "Platform/Updater.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// Owns the updater: switches its automatic checking by "checkForUpdates" once at creation, runs a check whenever
// "app.checkForUpdates" is posted, and answers which channels are allowed ({"beta"} while "updateBetaChannelOn" is
// on, otherwise only the default channel).
//
// It also tells the user, through the platform's notifier (a desktop notification or a small window, tray or not):
// a newer version whenever a check finds one, and, for a check the user asked for, every other answer too: up to
// date, nothing to check, or why the check failed.
class UpdateService : public QObject {
    Q_OBJECT
public:
    // The one service, created on first use (by the launch) over the platform's updater.
    static UpdateService& shared();

    explicit UpdateService(std::shared_ptr<Updater> updater, QObject* parent = nullptr);

    Updater* updaterController() const { return m_updater.get(); }
    // The channels the user allows besides the default one, read from the settings at each call.
    static QSet<QString> allowedChannels();

    // Observes "app.checkForUpdates" (any object): each one asks the updater for a check.
    void registerObserver();

    // What the user is told of `outcome`; an empty summary when nothing is said (an automatic check that found
    // nothing new).
    struct Message {
        QString summary;
        QString body;
    };
    static Message message(const UpdateCheckOutcome& outcome, bool askedByUser, const QString& runningVersion);

private:
    void checkFinished(const UpdateCheckOutcome& outcome);

    std::shared_ptr<Updater> m_updater;
    QMetaObject::Connection m_observer;
    bool m_userAsked = false;
};
