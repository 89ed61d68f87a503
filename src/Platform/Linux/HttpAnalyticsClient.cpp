/*
 * Posts usage events as JSON, one request per event, once start() has accepted the configuration.
 * send() drops events that come before that, and it neither queues nor retries: a failed delivery
 * leaves a log line and nothing else. The network manager is created with the first event sent and
 * shared by the later ones.
 */
#include "Platform/Linux/HttpAnalyticsClient.h"

#include "Platform/LogStore.h"
#include "Platform/SecureEndpoint.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpAnalyticsClient::Configuration HttpAnalyticsClient::configurationFromEnvironment()
{
    Configuration config;
    const QString url = qEnvironmentVariable("QUILLMARSH_ANALYTICS_URL");
    // The key is taken as raw bytes and goes into the header unchanged; it is not base64 like the
    // update feed's key.
    const QByteArray key = qgetenv("QUILLMARSH_ANALYTICS_KEY");
    if (url.isEmpty() || key.isEmpty())
        return {};
    config.endpoint = QUrl(url);
    config.appKey = key;
    return config;
}

bool HttpAnalyticsClient::Configuration::isValid() const
{
    return !appKey.isEmpty() && isSecureEndpoint(endpoint);
}

HttpAnalyticsClient::HttpAnalyticsClient(Configuration configuration, QString appVersion, QObject* parent)
    : QObject(parent), m_config(std::move(configuration)), m_appVersion(std::move(appVersion))
{
}

void HttpAnalyticsClient::start()
{
    // Tells three cases apart for the log: a usable configuration, one with both values but a
    // refused address, and one with a value missing. Only the first lets send() through.
    m_started = m_config.isValid();
    if (m_started)
        LogStore::shared().append(QStringLiteral("Analytics"), QStringLiteral("Usage analytics started."));
    else if (!m_config.endpoint.isEmpty() && !m_config.appKey.isEmpty())
        LogStore::shared().append(QStringLiteral("Analytics"),
                                  QStringLiteral("The usage analytics address is ignored: it must use https; nothing "
                                                 "is sent."),
                                  QStringLiteral("Warning"));
    else
        LogStore::shared().append(QStringLiteral("Analytics"),
                                  QStringLiteral("Usage analytics is not configured; nothing is sent."));
}

QByteArray HttpAnalyticsClient::body(const QString& event) const
{
    // QJsonObject orders its keys, so app_version comes before event whatever the order here:
    // {"app_version":"2.5","event":"opened"}.
    return QJsonDocument(QJsonObject{{QStringLiteral("event"), event}, {QStringLiteral("app_version"), m_appVersion}})
        .toJson(QJsonDocument::Compact);
}

void HttpAnalyticsClient::send(const QString& event)
{
    if (!m_started || !m_config.isValid())
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_config.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-App-Key", m_config.appKey);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network->post(request, body(event));
    // The reply is its own context and the lambda captures nothing of the client, so a late answer
    // does not reach into this object. The reply has to be deleted here, on success and failure
    // alike.
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError)
            LogStore::shared().append(QStringLiteral("Analytics"),
                                      QStringLiteral("An analytics event was not delivered: ") + reply->errorString());
        reply->deleteLater();
    });
}
