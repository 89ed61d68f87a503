#pragma once

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// What one check for updates came to.
struct UpdateCheckOutcome {
    enum class Kind {
        UpdateFound,   // a newer version is out: `version`
        UpToDate,      // the running version is the newest allowed one
        NotConfigured, // there is nothing to check: no update source is set up
        Failed,        // the source could not be read or was refused: `reason`
    };
    Kind kind = Kind::UpToDate;
    QString version;
    QString reason;
};
Q_DECLARE_METATYPE(UpdateCheckOutcome)

// Learns of new versions. It only ever notifies: nothing is downloaded or run.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Updater() override = default;

    virtual void setAutomaticallyChecksForUpdates(bool automatic) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    // Starts a check; its outcome arrives through checkFinished(). A check asked for while one runs is answered by
    // the running one.
    virtual void checkForUpdates() = 0;
    // Asked at each check for the channels the user allows besides the default one.
    void setAllowedChannelsProvider(std::function<QSet<QString>()> provider)
    {
        m_allowedChannels = std::move(provider);
    }
    QSet<QString> allowedChannels() const { return m_allowedChannels ? m_allowedChannels() : QSet<QString>{}; }

Q_SIGNALS:
    // Once per check, automatic or asked for.
    void checkFinished(const UpdateCheckOutcome& outcome);

private:
    std::function<QSet<QString>()> m_allowedChannels;
};
