/*
 * Exercises the updater at two levels: evaluate, which judges feed bytes already in memory, and
 * checkForUpdates, which reads the configured feed and reports through signals. FeedSigner
 * supplies both with a JSON object holding a base64 payload and a base64 signature over the raw
 * payload bytes. Since each instance makes its own key pair, a second signer stands for a wrong
 * key, and signing other bytes than those delivered stands for tampering.
 */
#include "Platform/FeedUpdater.h"

#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {
// A fresh Ed25519 key pair that signs feeds the way the release tooling does.
struct FeedSigner {
    EVP_PKEY* key = nullptr;
    FeedSigner()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        // Allocates the pair because key is still null; from here on the struct owns it and the
        // destructor frees it.
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~FeedSigner() { EVP_PKEY_free(key); }

    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        // Capacity on the way in, written length on the way out; a raw Ed25519 public key takes 32
        // bytes.
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(64, '\0');
        size_t size = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // No digest is named because Ed25519 hashes the message itself, which also means signing
        // in one call rather than in updates.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }
    QByteArray feed(const QByteArray& payload, const QByteArray& signedPayload = {}) const
    {
        // A non-empty signedPayload is signed in place of the delivered payload, giving a
        // well-formed feed whose signature does not fit.
        const QByteArray signature = sign(signedPayload.isEmpty() ? payload : signedPayload);
        return QJsonDocument(QJsonObject{{QStringLiteral("payload"), QString::fromLatin1(payload.toBase64())},
                                         {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}})
            .toJson();
    }
};

// 2.10 must rank above 2.9, which a comparison as text would get wrong; 2.11 counts only for beta,
// and x.y has to be passed over without spoiling the rest.
const QByteArray kReleases = R"({"releases": [
    {"version": "2.9"}, {"version": "2.10"}, {"version": "2.11", "channel": "beta"}, {"version": "x.y"}]})";
} // namespace

TEST(FeedUpdater, PicksTheNewestAllowedReleaseOfASignedFeed)
{
    FeedSigner signer;
    const QByteArray feed = signer.feed(kReleases);
    const struct {
        const char* running;
        QSet<QString> channels;
        std::optional<QString> newest;
    } cases[] = {
        {"2.4", {}, QStringLiteral("2.10")},
        {"2.9", {}, QStringLiteral("2.10")},
        {"2.4", {QStringLiteral("beta")}, QStringLiteral("2.11")},
        {"2.10", {}, std::nullopt},
        {"3.0", {QStringLiteral("beta")}, std::nullopt},
    };
    // Running 2.10 without channels yields nothing: 2.11 is beta, and 2.10 is not newer than
    // itself. The feed still counts as verified.
    for (const auto& c : cases) {
        const auto result = FeedUpdater::evaluate(
            feed, signer.publicKey(), QVersionNumber::fromString(QString::fromLatin1(c.running)), c.channels);
        EXPECT_TRUE(result.verified) << c.running;
        EXPECT_EQ(result.newest, c.newest) << c.running;
    }
}

TEST(FeedUpdater, RefusesFeedsThatAreNotSignedByTheConfiguredKey)
{
    FeedSigner signer, stranger;
    const QVersionNumber running(2, 4);
    const QByteArray tampered = signer.feed(R"({"releases": [{"version": "9.9"}]})", kReleases);
    const QByteArray foreign = stranger.feed(kReleases);
    for (const QByteArray& feed : {tampered, foreign, QByteArray("not json"), QByteArray()}) {
        const auto result = FeedUpdater::evaluate(feed, signer.publicKey(), running, {});
        EXPECT_FALSE(result.verified);
        EXPECT_FALSE(result.newest.has_value());
    }
}

TEST(FeedUpdater, WithoutAConfiguredFeedChecksDoNothing)
{
    FeedUpdater updater({}, QVersionNumber(2, 4));
    QSignalSpy found(&updater, &Updater::updateFound);
    QSignalSpy none(&updater, &Updater::noUpdateFound);
    updater.setAutomaticallyChecksForUpdates(true);
    updater.checkForUpdates();
    // Gives queued work a chance to run, so that a signal sent late would be counted too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(updater.isConfigured());
    EXPECT_EQ(found.count() + none.count(), 0);
}

TEST(FeedUpdater, ACheckReadsTheConfiguredFeedAndNotifies)
{
    FeedSigner signer;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("feed.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(signer.feed(kReleases));
    // Flushes the feed to disk before the updater opens it.
    file.close();

    FeedUpdater updater({QUrl::fromLocalFile(file.fileName()), signer.publicKey()}, QVersionNumber(2, 4));
    QSignalSpy found(&updater, &Updater::updateFound);
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }));
    EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("2.10"));
}
