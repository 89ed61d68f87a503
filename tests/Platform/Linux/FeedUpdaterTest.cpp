/*
 * Tests the verdict on a signed feed and then complete checks, whose results arrive in a
 * checkFinished signal carrying an outcome: a kind, with a version or a reason. FeedSigner builds
 * the feeds, and a second instance plays the unknown key. An updater without a feed answers inside
 * the call itself, while one with a feed answers later from the event loop, so those tests wait.
 * Whole checks read local files from a temporary folder and need no network.
 */
#include "Platform/Linux/FeedUpdater.h"

#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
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
        // Creates the key pair and stores it in the null pointer; the context has no further use,
        // but the pair lives until the destructor.
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~FeedSigner() { EVP_PKEY_free(key); }

    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        // Passed as the buffer's capacity and overwritten with the length used, 32 for Ed25519.
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(64, '\0');
        size_t size = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest argument must be null for Ed25519, which does its own hashing and takes the
        // whole message in a single call.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }
    // The payload is what the reader will decode; signedPayload, if given, is what the signature
    // covers instead. Both are handled as raw bytes and turned into base64 only for the JSON.
    QByteArray feed(const QByteArray& payload, const QByteArray& signedPayload = {}) const
    {
        const QByteArray signature = sign(signedPayload.isEmpty() ? payload : signedPayload);
        return QJsonDocument(QJsonObject{{QStringLiteral("payload"), QString::fromLatin1(payload.toBase64())},
                                         {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}})
            .toJson();
    }
};

// Covers numeric ordering (2.10 after 2.9), a release bound to a channel, and an entry whose
// version holds no number.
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
    // For 2.4 the answer is 2.10, and allowing beta lifts it to 2.11; for 3.0 even beta offers
    // nothing newer. Verification succeeds in each case, because it does not depend on whether an
    // update exists.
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
    // Delivers release 9.9 under a genuine signature made for kReleases: the right key, but the
    // wrong bytes.
    const QByteArray tampered = signer.feed(R"({"releases": [{"version": "9.9"}]})", kReleases);
    const QByteArray foreign = stranger.feed(kReleases);
    for (const QByteArray& feed : {tampered, foreign, QByteArray("not json"), QByteArray()}) {
        const auto result = FeedUpdater::evaluate(feed, signer.publicKey(), running, {});
        EXPECT_FALSE(result.verified);
        EXPECT_FALSE(result.newest.has_value());
    }
}

TEST(FeedUpdater, WithoutAConfiguredFeedACheckReadsNothingAndSaysThereIsNothingToCheck)
{
    FeedUpdater updater({}, QVersionNumber(2, 4));
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.setAutomaticallyChecksForUpdates(true);
    // Switching automatic checks on is not enough to schedule one; a configured feed is needed as
    // well.
    EXPECT_FALSE(updater.hasScheduledCheck());
    updater.checkForUpdates();
    // Asserted without running the event loop, so the signal has to be sent before checkForUpdates
    // returns.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<UpdateCheckOutcome>().kind, UpdateCheckOutcome::Kind::NotConfigured);
    // A network manager among the updater's children would mean that a request had been prepared.
    EXPECT_EQ(updater.findChild<QNetworkAccessManager*>(), nullptr);

    // Configured, the same switch schedules the automatic check.
    FeedSigner signer;
    // The address is never contacted here: the test looks only at the schedule and ends without
    // running the event loop.
    FeedUpdater configured({QUrl(QStringLiteral("https://updates.example.com/feed.json")), signer.publicKey()},
                           QVersionNumber(2, 4));
    configured.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(configured.hasScheduledCheck());
}

TEST(FeedUpdater, EachCheckOfTheConfiguredFeedEndsWithWhatItFound)
{
    FeedSigner signer, stranger;
    QTemporaryDir dir;
    // The file closes on leaving the lambda, so its content is on disk before a check reads it.
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    const auto feedFile = [&](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QUrl::fromLocalFile(file.fileName());
    };
    // versionOrReason is compared whole as the version for UpdateFound and as the start of the
    // reason otherwise, since the read error goes on with details after the colon.
    const struct {
        const char* what;
        QUrl feed;
        QVersionNumber running;
        UpdateCheckOutcome::Kind kind;
        QString versionOrReason;
    } cases[] = {
        {"newer release", feedFile(QStringLiteral("good.json"), signer.feed(kReleases)), QVersionNumber(2, 4),
         UpdateCheckOutcome::Kind::UpdateFound, QStringLiteral("2.10")},
        {"newest already", feedFile(QStringLiteral("good2.json"), signer.feed(kReleases)), QVersionNumber(2, 10),
         UpdateCheckOutcome::Kind::UpToDate, QString()},
        {"signed by another key", feedFile(QStringLiteral("foreign.json"), stranger.feed(kReleases)),
         QVersionNumber(2, 4), UpdateCheckOutcome::Kind::Failed,
         QStringLiteral("The update feed was refused: the signature does not match")},
        {"feed missing", QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.json"))), QVersionNumber(2, 4),
         UpdateCheckOutcome::Kind::Failed, QStringLiteral("The update feed could not be read: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FeedUpdater updater({c.feed, signer.publicKey()}, c.running);
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        updater.checkForUpdates(); // asked again while the first runs: answered by the first
        // Accepts more than one signal, so that a duplicate fails at the exact count below and not
        // as a timeout here.
        ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }));
        // Leaves time for a second answer to arrive; without the pause, the count of one could
        // pass too early.
        QTest::qWait(50);
        ASSERT_EQ(finished.count(), 1);
        const auto outcome = finished.at(0).at(0).value<UpdateCheckOutcome>();
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind == UpdateCheckOutcome::Kind::UpdateFound)
            EXPECT_EQ(outcome.version, c.versionOrReason);
        else
            EXPECT_TRUE(outcome.reason.startsWith(c.versionOrReason)) << qPrintable(outcome.reason);
    }
}
