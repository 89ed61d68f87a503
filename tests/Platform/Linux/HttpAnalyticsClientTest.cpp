/*
 * Checks where usage events may be sent and what a failed delivery leaves in the logs. The first
 * test tries endpoints by scheme and host, and the second posts to a local TCP server that answers
 * with an error. Both read the shared LogStore, so they clear it before creating a client.
 */
#include "Platform/Linux/HttpAnalyticsClient.h"

#include "Platform/LogStore.h"
#include "support/LogLines.h"
#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {
const QByteArray kKey = "app-key-0123456789abcdef";
} // namespace

TEST(HttpAnalyticsClient, SendsOnlyOverHttpsOrToThisMachine)
{
    const struct {
        const char* endpoint;
        bool sends;
    } cases[] = {
        {"https://analytics.example.com/events", true},
        {"http://127.0.0.1:8080/events", true},
        {"http://[::1]:8080/events", true},
        {"http://localhost/events", true},
        {"http://analytics.example.com/events", false},
        {"http://10.0.0.7/events", false},
        {"ftp://analytics.example.com/events", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        // The store outlives each case; an old refusal message would make the next accepted
        // address look refused.
        LogStore::shared().clear();
        HttpAnalyticsClient client({QUrl(QString::fromLatin1(c.endpoint)), kKey}, QStringLiteral("2.4"));
        client.start();
        EXPECT_EQ(client.isStarted(), c.sends);
        EXPECT_EQ(logHas(QStringLiteral("The usage analytics address is ignored: it must use https")), !c.sends);
        if (!c.sends) {
            client.send(QStringLiteral("app_started"));
            // Even after an explicit send, a refused client must not have created the object that
            // makes requests.
            EXPECT_EQ(client.findChild<QNetworkAccessManager*>(), nullptr) << "nothing may leave";
        }
    }
}

TEST(HttpAnalyticsClient, PostsTheEventToALoopbackEndpointAndNeverLogsTheKey)
{
    QTcpServer server;
    // No port is given, so the system picks a free one, which serverPort() reports for the
    // client's URL.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&received, socket] {
            // Appends because TCP may deliver the request in several pieces.
            received += socket->readAll();
            // The error status makes the client log a failure, which gives the test something to
            // wait for and a log to search for the key.
            if (received.contains("app_started")) // the whole small request is in: refuse it
                socket->write("HTTP/1.1 500 X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
    });
    // Turns on all levels of this category, so the search for the key covers debug output too.
    QLoggingCategory::setFilterRules(QStringLiteral("quillmarsh=true"));
    StderrCapture stderrText;
    LogStore::shared().clear();
    HttpAnalyticsClient client({QUrl(QStringLiteral("http://127.0.0.1:%1/events").arg(server.serverPort())), kKey},
                               QStringLiteral("2.4"));
    client.start();
    client.send(QStringLiteral("app_started"));
    ASSERT_TRUE(waitUntil([] { return logHas(QStringLiteral("An analytics event was not delivered")); }));
    // Filter rules apply to the whole process, so they are reset for later tests.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(received.startsWith("POST /events HTTP/1.1"));
    // Header names ignore case, so the request is lowered before comparing, and the key with it.
    EXPECT_TRUE(received.toLower().contains("x-app-key: " + kKey.toLower()));
    EXPECT_FALSE(logMessages().join('\n').contains(QString::fromLatin1(kKey)));
    EXPECT_FALSE(stderrText.text().contains(kKey));
}
