#pragma once

#include "Platform/Updater.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

class QNetworkAccessManager;

// The Linux updater. It only ever notifies: it reads a signed feed from a configured address and tells whether a
// newer version is out; it never downloads or runs anything. With no feed configured (the default), a check reads
// nothing and answers that there is nothing to check.
//
// The feed is a JSON document {"payload": base64, "signature": base64}; the signature is Ed25519 over the payload's
// bytes, checked against the configured public key. The payload is {"releases": [{"version": "2.5", "channel":
// "beta"}, ...]}; a release without a channel is on the default channel.
class FeedUpdater : public Updater {
    Q_OBJECT
public:
    struct Configuration {
        QUrl feed;
        QByteArray publicKey; // 32 raw bytes
        bool isValid() const { return feed.isValid() && !feed.isEmpty() && publicKey.size() == 32; }
    };
    // From QUILLMARSH_UPDATE_FEED_URL and QUILLMARSH_UPDATE_FEED_KEY (base64); empty when either is missing.
    static Configuration configurationFromEnvironment();

    explicit FeedUpdater(Configuration configuration, QVersionNumber runningVersion, QObject* parent = nullptr);
    ~FeedUpdater() override;

    void setAutomaticallyChecksForUpdates(bool automatic) override;
    bool automaticallyChecksForUpdates() const override { return m_automatic; }
    void checkForUpdates() override;

    bool isConfigured() const { return m_config.isValid(); }
    // Whether an automatic check waits on its timer.
    bool hasScheduledCheck() const { return m_timer.isActive(); }

    struct Evaluation {
        bool verified = false;
        QString error;                 // why the feed was refused
        std::optional<QString> newest; // the newest allowed version above the running one
    };
    // Checks the feed's signature and picks the newest allowed release above `running`.
    static Evaluation evaluate(const QByteArray& feed, const QByteArray& publicKey, const QVersionNumber& running,
                               const QSet<QString>& allowedChannels);
    static bool verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

    static constexpr qint64 maximumFeedSize = 1 << 20;
    static constexpr int automaticIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr int firstAutomaticCheckMs = 30 * 1000;

private:
    Configuration m_config;
    QVersionNumber m_running;
    bool m_automatic = false;
    bool m_checking = false;
    QTimer m_timer;
    QNetworkAccessManager* m_network = nullptr;
};
