/*
 * Fetches a signed release list over the network and answers through checkFinished whether it
 * names a version above the running one. A check starts from a direct call or from the single-shot
 * timer; its reply goes to evaluate(), which has verifySignature() accept the payload before a
 * release in it is read. Those two are static and touch no member, so they work without a network
 * or an updater object. m_checking keeps it to one request at a time.
 */
#include "Platform/Linux/FeedUpdater.h"

#include "Platform/LogStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// Declarations only: libcrypto itself is loaded on first use.
#include <openssl/evp.h>

#include <memory>

namespace {
void note(const QString& message, const QString& level = QString())
{
    LogStore::shared().append(QStringLiteral("Updater"), message, level);
}
} // namespace

FeedUpdater::Configuration FeedUpdater::configurationFromEnvironment()
{
    Configuration config;
    const QString url = qEnvironmentVariable("QUILLMARSH_UPDATE_FEED_URL");
    // Decoding skips characters outside the base64 alphabet instead of failing, so the length test
    // below is what catches a mangled key: 32 bytes take 44 characters with padding.
    const QByteArray key = QByteArray::fromBase64(qgetenv("QUILLMARSH_UPDATE_FEED_KEY"));
    if (url.isEmpty() || key.size() != 32)
        return {};
    config.feed = QUrl(url);
    config.publicKey = key;
    return config;
}

FeedUpdater::FeedUpdater(Configuration configuration, QVersionNumber runningVersion, QObject* parent)
    : Updater(parent), m_config(std::move(configuration)), m_running(runningVersion.normalized())
{
    // Single shot, because the waits differ: 30 seconds before the first check, then 24 hours,
    // counted from the moment the previous check was started. m_automatic is read after the check,
    // so switching it off meanwhile leaves the timer unarmed.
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
    // The wish is kept even without a feed, so automaticallyChecksForUpdates() can be true while
    // no timer runs. Passing true again restarts the 30 second wait.
    m_automatic = automatic;
    if (automatic && isConfigured())
        m_timer.start(firstAutomaticCheckMs);
    else
        m_timer.stop();
}

void FeedUpdater::checkForUpdates()
{
    if (!isConfigured()) {
        note(QStringLiteral("No update feed is configured; the check does nothing."));
        // Emitted before this call returns, unlike the other outcomes, which arrive later from the
        // finished handler; a listener has to be connected before it asks.
        Q_EMIT checkFinished({UpdateCheckOutcome::Kind::NotConfigured, {}, {}});
        return;
    }
    // A call during a running check gets no signal of its own: the checkFinished of the request
    // under way answers both.
    if (m_checking)
        return;
    m_checking = true;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_config.feed);
    request.setTransferTimeout(30000);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply* reply = m_network->get(request);
    // Stops an oversized download early instead of buffering it. abort() makes the reply finish
    // with an error, so the check ends as Failed below. Exactly 1048576 bytes still pass.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumFeedSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Cleared before a signal goes out, so that a slot on checkFinished can start the next
        // check at once. The reply is deleted later because this runs inside its own signal.
        m_checking = false;
        if (reply->error() != QNetworkReply::NoError) {
            const QString reason = QStringLiteral("The update feed could not be read: ") + reply->errorString();
            note(reason, QStringLiteral("Warning"));
            Q_EMIT checkFinished({UpdateCheckOutcome::Kind::Failed, {}, reason});
            return;
        }
        // Reads one byte past the limit, so evaluate() can tell a feed that is too large from one
        // that just fits. The allowed channels are taken now, not when the request was sent.
        const Evaluation result =
            evaluate(reply->read(maximumFeedSize + 1), m_config.publicKey, m_running, allowedChannels());
        if (!result.verified) {
            const QString reason = QStringLiteral("The update feed was refused: ") + result.error;
            note(reason, QStringLiteral("Warning"));
            Q_EMIT checkFinished({UpdateCheckOutcome::Kind::Failed, {}, reason});
            return;
        }
        if (result.newest) {
            note(QStringLiteral("Version %1 is available.").arg(*result.newest));
            Q_EMIT checkFinished({UpdateCheckOutcome::Kind::UpdateFound, *result.newest, {}});
        } else {
            Q_EMIT checkFinished({UpdateCheckOutcome::Kind::UpToDate, {}, {}});
        }
    });
}

namespace {

// The signature check's part of libcrypto, loaded when a feed is first checked rather than at every launch.
struct Ed25519Verifier {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;

    bool loaded() const { return newRawPublicKey && freeKey && newContext && freeContext && verifyInit && verify; }
};

const Ed25519Verifier& ed25519()
{
    // Runs once per process, and a failure is kept as well: a library that did not load is not
    // tried again until the next launch. The pointers outlive the local QLibrary, whose destructor
    // does not unload the library.
    static const Ed25519Verifier verifier = [] {
        Ed25519Verifier v;
        QLibrary crypto(QStringLiteral("crypto"), 3);
        v.newRawPublicKey =
            reinterpret_cast<decltype(v.newRawPublicKey)>(crypto.resolve("EVP_PKEY_new_raw_public_key"));
        v.freeKey = reinterpret_cast<decltype(v.freeKey)>(crypto.resolve("EVP_PKEY_free"));
        v.newContext = reinterpret_cast<decltype(v.newContext)>(crypto.resolve("EVP_MD_CTX_new"));
        v.freeContext = reinterpret_cast<decltype(v.freeContext)>(crypto.resolve("EVP_MD_CTX_free"));
        v.verifyInit = reinterpret_cast<decltype(v.verifyInit)>(crypto.resolve("EVP_DigestVerifyInit"));
        v.verify = reinterpret_cast<decltype(v.verify)>(crypto.resolve("EVP_DigestVerify"));
        if (!v.loaded())
            LogStore::shared().append(
                QStringLiteral("Updates"),
                QStringLiteral("libcrypto not loaded, feeds cannot be verified: %1").arg(crypto.errorString()));
        return v;
    }();
    return verifier;
}

} // namespace

bool FeedUpdater::verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // The fixed Ed25519 sizes, tested first so that malformed input does not even load the
    // library.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    // Without the library no signature holds: an unverifiable feed is refused.
    const Ed25519Verifier& api = ed25519();
    if (!api.loaded())
        return false;
    // The deleters are the resolved library functions, and unique_ptr skips them for null. The
    // context is declared after the key and so is freed before it.
    std::unique_ptr<EVP_PKEY, decltype(api.freeKey)> key(
        api.newRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                            static_cast<size_t>(publicKey.size())),
        api.freeKey);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(api.freeContext)> ctx(api.newContext(), api.freeContext);
    // The digest stays null because Ed25519 does its own hashing; the whole message then has to go
    // through one verify call, not through updates.
    if (!ctx || api.verifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match: a wrong signature gives 0, and other errors may give a negative value,
    // which a plain truth test would accept.
    return api.verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                      static_cast<size_t>(signature.size()),
                      reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()))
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
    // Broken JSON or a missing field ends up as an empty payload and is refused below with the
    // signature message. The signature covers the decoded payload bytes, so the envelope's own
    // layout does not matter.
    const QJsonObject envelope = QJsonDocument::fromJson(feed).object();
    const QByteArray payload = QByteArray::fromBase64(envelope.value(QStringLiteral("payload")).toString().toLatin1());
    const QByteArray signature =
        QByteArray::fromBase64(envelope.value(QStringLiteral("signature")).toString().toLatin1());
    if (payload.isEmpty() || !verifySignature(payload, signature, publicKey)) {
        result.error = QStringLiteral("the signature does not match");
        return result;
    }
    // From here on the feed counts as verified, even if its payload holds no usable release; the
    // caller then reports that the program is up to date.
    result.verified = true;
    // Starting from the running version leaves out equal and older releases. Both sides are
    // normalized because QVersionNumber ranks 2.5.0 above 2.5, which would announce the running
    // version as an update.
    QVersionNumber newest = running.normalized();
    const QJsonArray releases = QJsonDocument::fromJson(payload).object().value(QStringLiteral("releases")).toArray();
    for (const QJsonValue& value : releases) {
        const QJsonObject release = value.toObject();
        const QString channel = release.value(QStringLiteral("channel")).toString();
        if (!channel.isEmpty() && !allowedChannels.contains(channel))
            continue;
        const QString text = release.value(QStringLiteral("version")).toString();
        qsizetype suffix = 0;
        const QVersionNumber version = QVersionNumber::fromString(text, &suffix).normalized();
        // The whole text has to be a version: "2.6-beta" parses as 2.6 with the suffix at 3 of 8
        // characters, so it is skipped, as is an empty text.
        if (version.isNull() || suffix != text.size())
            continue;
        // With 2.4 running and "2.5.0", "2.6", "2.5" listed, newest goes to 2.5, then 2.6, and
        // stays there. The result keeps the feed's own spelling, and of two equal versions the
        // first one.
        if (QVersionNumber::compare(version, newest) > 0) {
            newest = version;
            result.newest = text;
        }
    }
    return result;
}
