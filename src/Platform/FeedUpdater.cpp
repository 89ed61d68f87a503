/*
 * Reads a signed release feed from a configured URL and reports whether it names a version newer
 * than the running one; nothing is downloaded beyond the feed itself. A direct call or the timer
 * starts checkForUpdates(), which sends the request and returns; the finished handler passes the
 * bytes to evaluate() and turns its verdict into a signal or a log line. evaluate() has the
 * signature verified before it parses the payload. m_checking is shared between the two ends of a
 * request and admits one at a time.
 */
#include "Platform/FeedUpdater.h"

#include "Platform/LogStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <openssl/evp.h>

#include <memory>

namespace {
void note(const QString& message)
{
    LogStore::shared().append(QStringLiteral("Updater"), message);
}
} // namespace

FeedUpdater::Configuration FeedUpdater::configurationFromEnvironment()
{
    Configuration config;
    const QString url = qEnvironmentVariable("QUILLMARSH_UPDATE_FEED_URL");
    const QByteArray key = QByteArray::fromBase64(qgetenv("QUILLMARSH_UPDATE_FEED_KEY"));
    // Both variables must be usable, or an empty Configuration comes back. The length test also
    // catches a damaged key, because fromBase64() skips characters it does not know instead of
    // failing; an Ed25519 public key is 32 raw bytes.
    if (url.isEmpty() || key.size() != 32)
        return {};
    config.feed = QUrl(url);
    config.publicKey = key;
    return config;
}

FeedUpdater::FeedUpdater(Configuration configuration, QVersionNumber runningVersion, QObject* parent)
    : Updater(parent), m_config(std::move(configuration)), m_running(runningVersion.normalized())
{
    // Single-shot, because the first delay and the later interval are separate values: the handler
    // rearms the timer itself, and only while automatic checks are on.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        checkForUpdates();
        if (m_automatic)
            m_timer.start(automaticIntervalMs);
    });
}

FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::setAutomaticallyChecksForUpdates(bool automatic)
{
    m_automatic = automatic;
    // Passing true again restarts the first delay from zero. Without a configured feed the wish is
    // stored but no timer runs.
    if (automatic && isConfigured())
        m_timer.start(firstAutomaticCheckMs);
    else
        m_timer.stop();
}

void FeedUpdater::checkForUpdates()
{
    if (!isConfigured()) {
        note(QStringLiteral("No update feed is configured; the check does nothing."));
        return;
    }
    // A call during a running check is dropped without a signal of its own; the check under way
    // reports the result.
    if (m_checking)
        return;
    m_checking = true;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_config.feed);
    request.setTransferTimeout(30000);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply* reply = m_network->get(request);
    // abort() makes the reply finish with an error, so an oversized download ends in the error
    // branch of the finished handler and m_checking is still cleared.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumFeedSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Cleared before any signal goes out, so a slot may start another check at once, and on
        // every way out of the handler.
        m_checking = false;
        if (reply->error() != QNetworkReply::NoError) {
            note(QStringLiteral("The update feed could not be read: ") + reply->errorString());
            return;
        }
        // Reads one byte past the limit so that evaluate() can tell an oversized feed from one
        // that exactly fills it.
        const Evaluation result = evaluate(reply->read(maximumFeedSize + 1), m_config.publicKey, m_running,
                                           allowedChannels());
        if (!result.verified) {
            note(QStringLiteral("The update feed was refused: ") + result.error);
            return;
        }
        if (result.newest) {
            note(QStringLiteral("Version %1 is available.").arg(*result.newest));
            Q_EMIT updateFound(*result.newest);
        } else {
            Q_EMIT noUpdateFound();
        }
    });
}

bool FeedUpdater::verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    static_cast<size_t>(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing, which is also why the message is
    // passed in one call below, not in pieces. Only 1 means a match; 0 and negative values are
    // both refusals.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size()))
           == 1;
}

FeedUpdater::Evaluation FeedUpdater::evaluate(const QByteArray& feed, const QByteArray& publicKey,
                                              const QVersionNumber& running, const QSet<QString>& allowedChannels)
{
    Evaluation result;
    if (feed.size() > maximumFeedSize) {
        result.error = QStringLiteral("the feed is too large");
        return result;
    }
    // Malformed JSON or missing fields give an empty payload and so end as a signature mismatch.
    // The signature covers the decoded payload bytes, not their base64 text.
    const QJsonObject envelope = QJsonDocument::fromJson(feed).object();
    const QByteArray payload = QByteArray::fromBase64(envelope.value(QStringLiteral("payload")).toString().toLatin1());
    const QByteArray signature =
        QByteArray::fromBase64(envelope.value(QStringLiteral("signature")).toString().toLatin1());
    if (payload.isEmpty() || !verifySignature(payload, signature, publicKey)) {
        result.error = QStringLiteral("the signature does not match");
        return result;
    }
    result.verified = true;
    // Starting from the running version lets only strictly newer releases through. With 1.2.0
    // running (normalized to 1.2), the list "1.2.0", "1.4.0", "1.3.9" sets the result once, to
    // "1.4.0".
    QVersionNumber newest = running.normalized();
    const QJsonArray releases = QJsonDocument::fromJson(payload).object().value(QStringLiteral("releases")).toArray();
    for (const QJsonValue& value : releases) {
        const QJsonObject release = value.toObject();
        const QString channel = release.value(QStringLiteral("channel")).toString();
        // A release without a channel is offered to everyone.
        if (!channel.isEmpty() && !allowedChannels.contains(channel))
            continue;
        const QString text = release.value(QStringLiteral("version")).toString();
        qsizetype suffix = 0;
        const QVersionNumber version = QVersionNumber::fromString(text, &suffix).normalized();
        // suffix is where parsing stopped, so text after the number disqualifies a release:
        // "2.0-beta" stops at 3 of 8 characters and is skipped.
        if (version.isNull() || suffix != text.size())
            continue;
        if (QVersionNumber::compare(version, newest) > 0) {
            newest = version;
            result.newest = text;
        }
    }
    return result;
}
