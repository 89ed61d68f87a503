#pragma once

#include "Platform/Analytics.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The Linux usage-analytics client: posts each event as a small JSON object to the configured endpoint, with the
// app key in a request header. Without both an endpoint and an app key (the default) it sends nothing at all, and
// the key never travels in the clear: an endpoint that is not https (plain http only to this machine) is refused.
class HttpAnalyticsClient : public QObject, public AnalyticsClient {
    Q_OBJECT
public:
    struct Configuration {
        QUrl endpoint;
        QByteArray appKey;
        bool isValid() const;
    };
    // From QUILLMARSH_ANALYTICS_URL and QUILLMARSH_ANALYTICS_KEY; empty when either is missing.
    static Configuration configurationFromEnvironment();

    explicit HttpAnalyticsClient(Configuration configuration, QString appVersion, QObject* parent = nullptr);

    void start() override;
    void send(const QString& event) override;

    bool isStarted() const { return m_started; }
    // The request body for `event`.
    QByteArray body(const QString& event) const;

private:
    Configuration m_config;
    QString m_appVersion;
    bool m_started = false;
    QNetworkAccessManager* m_network = nullptr;
};
