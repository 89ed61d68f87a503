#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// Learns of new versions. It only ever notifies: nothing is downloaded or run.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Updater() override = default;

    virtual void setAutomaticallyChecksForUpdates(bool automatic) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
    // Asked at each check for the channels the user allows besides the default one.
    void setAllowedChannelsProvider(std::function<QSet<QString>()> provider)
    {
        m_allowedChannels = std::move(provider);
    }
    QSet<QString> allowedChannels() const { return m_allowedChannels ? m_allowedChannels() : QSet<QString>{}; }

Q_SIGNALS:
    void updateFound(const QString& version);
    void noUpdateFound();

private:
    std::function<QSet<QString>()> m_allowedChannels;
};
