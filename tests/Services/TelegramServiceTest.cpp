/*
 * Checks the path of a feedback note from the window to an HTTP request, and where the bot token,
 * chat and base address come from. A small server on the loopback interface stands in for the real
 * service and records what arrives, so requests are awaited by running the event loop. Failures
 * are looked for in the shared log store, which the fixture clears before each test. Configuration
 * is read from process-wide environment variables or from a file, so tests that set the variables
 * unset them at the end.
 */
#include "Services/TelegramService.h"

#include "Platform/LogStore.h"
#include "QuillApp/SceneWindows.h"
#include "Services/NetworkAccess.h"
#include "Services/WindowRouter.h"
#include "Views/Feedback/SendSmileView.h"
#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The run of letters in the middle is also searched for on its own later, so a log line holding
// only part of the token is caught too.
const QString kToken = QStringLiteral("1234567890:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789a");
const QString kChat = QStringLiteral("-1001234567890");

// A loopback HTTP server that keeps each request and answers with `status`.
class FakeApi : public QObject {
public:
    // The status changes only the status line of the reply; the body stays the same.
    explicit FakeApi(int status = 200) : m_status(status)
    {
        // No port is named, so the system picks a free one and `config()` reads it back. Test runs
        // side by side therefore do not collide.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    TelegramConfiguration config() const
    {
        return {QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())), kToken, kChat};
    }

    struct Request {
        QByteArray head;
        QByteArray body;
    };
    // Filled in order of arrival, and only with requests whose body is complete. Tests may take
    // entries out to wait for the next one.
    QList<Request> requests;

private:
    // Called for each piece that arrives, since TCP may split a request anywhere. It gathers bytes
    // per socket and returns early until the head and the announced body are both there, then
    // records the request and answers.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // Stays 0 when no length is announced, so a request without a body is complete as soon as
        // its head is.
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            // Header names may come in any case. The name with its colon is 15 characters long,
            // which is where the value starts.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line between head and body: with the head ending at 120 and a length
        // of 50, the request is complete at 174 bytes.
        if (buffer.size() < end + 4 + length)
            return;
        requests.append({head, buffer.mid(end + 4, length)});
        // Emptied so that bytes arriving later are not read as part of the recorded request.
        buffer.clear();
        // The body reports a failure even when the status is 200.
        const QByteArray reply = "{\"ok\":false}";
        socket->write("HTTP/1.1 " + QByteArray::number(m_status)
                      + " X\r\nContent-Type: application/json\r\n"
                        "Content-Length: "
                      + QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
        // Closes only after the written reply has gone out, so the client gets all of it.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    int m_status;
};

// Copies the messages alone, in the order of the store, so tests can filter and compare plain
// strings.
QStringList logLines()
{
    QStringList lines;
    for (const LogStore::Entry& e : LogStore::shared().entries())
        lines.append(e.message);
    return lines;
}

struct TelegramFixture : ::testing::Test {
    // The store is shared by the whole process; without this, lines of an earlier test would upset
    // the exact counts below.
    void SetUp() override { LogStore::shared().clear(); }
};

TEST_F(TelegramFixture, PostsTheTextAsCompactJsonToTheBotsSendMessagePath)
{
    FakeApi api;
    // The first text ends in a space that must survive, and the second holds line breaks and
    // quotes that JSON has to escape.
    const QString texts[] = {QStringLiteral("🥳 "), QStringLiteral("🥳 first line\nsecond \"quoted\" line\n")};
    for (const QString& text : texts) {
        // The service is a temporary that is gone at the end of this statement, while the network
        // manager it was given lives on.
        TelegramService(api.config(), sharedNetworkAccess()).sendMessage(text);
        ASSERT_TRUE(waitUntil([&] { return !api.requests.isEmpty(); }));
        // Taking the request out empties the list again, so the wait in the next round is for a
        // new one.
        const FakeApi::Request request = api.requests.takeFirst();
        const QList<QByteArray> head = request.head.split('\n');
        // Splitting at line feeds leaves a carriage return at the end, which `trimmed()` removes.
        EXPECT_EQ(head.first().trimmed(), "POST /bot" + kToken.toUtf8() + "/sendMessage HTTP/1.1");
        EXPECT_TRUE(request.head.toLower().contains("content-type: application/json"));
        // Line breaks inside the text are escaped, so a raw one could only come from indented
        // output.
        EXPECT_FALSE(request.body.contains('\n')) << "compact JSON";
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        EXPECT_EQ(body.size(), 2);
        EXPECT_EQ(body.value(QStringLiteral("chat_id")).toString(), kChat);
        EXPECT_EQ(body.value(QStringLiteral("text")).toString(), text);
    }
}

TEST_F(TelegramFixture, ARefusedConnectionLogsOneWarningWithoutTheToken)
{
    // Has to exist before the message is sent, or the warning would be printed past it.
    StderrCapture stderrText;
    QTcpServer closed;
    // Listening and closing again yields a port on which nothing listens, so the connection is
    // refused at once and no timeout is needed.
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    TelegramConfiguration config{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), kToken, kChat};
    TelegramService(config, sharedNetworkAccess()).sendMessage(QStringLiteral("🥳 hi"));
    ASSERT_TRUE(
        waitUntil([] { return logLines().filter(QStringLiteral("Error sending message to Telegram: ")).size() == 1; }));
    const QStringList errors = logLines().filter(QStringLiteral("Error sending message to Telegram: "));
    EXPECT_EQ(errors.first(), QStringLiteral("Error sending message to Telegram: ConnectionRefusedError (127.0.0.1)"));
    // The token is part of the request path, so an error text that quoted the address would give
    // it away. The expected warning names only the kind of error and the host.
    for (const QString& line : logLines()) {
        EXPECT_FALSE(line.contains(kToken)) << qPrintable(line);
        EXPECT_FALSE(line.contains(QStringLiteral("ABCdefGHI"))) << qPrintable(line);
    }
    // The warning reaches stderr too, without the token.
    const QByteArray printed = stderrText.text();
    EXPECT_TRUE(printed.contains("Error sending message to Telegram: ConnectionRefusedError (127.0.0.1)"));
    EXPECT_FALSE(printed.contains("ABCdefGHI"));
}

TEST_F(TelegramFixture, AnErrorStatusFromTheServiceIsNotExamined)
{
    FakeApi api(401);
    TelegramService(api.config(), sharedNetworkAccess()).sendMessage(QStringLiteral("🥳 x"));
    ASSERT_TRUE(waitUntil([&] { return !api.requests.isEmpty(); }));
    // The request is recorded before its reply has been read. The pause gives the client time to
    // handle the 401, without which the absence of a log line would prove nothing.
    QTest::qWait(100);
    EXPECT_TRUE(logLines().filter(QStringLiteral("Telegram")).isEmpty());
}

TEST_F(TelegramFixture, WithoutConfigurationNothingIsSentAndOneLineSaysSo)
{
    TelegramService(std::nullopt, sharedNetworkAccess()).sendMessage(QStringLiteral("🥳 x"));
    // Checked without waiting: the line is logged during the call itself. The full comparison also
    // shows that nothing else was logged.
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("Feedback is not configured; the message was not sent.")});
}

TEST_F(TelegramFixture, ClosingTheWindowRightAfterSendStillDelivers)
{
    FakeApi api;
    // Set before the window opens, so that the form finds a chat and Send is on. The third
    // variable turns the request towards the local server.
    qputenv("QUILLMARSH_TELEGRAM_BOT_TOKEN", kToken.toUtf8());
    qputenv("QUILLMARSH_TELEGRAM_CHAT_ID", kChat.toUtf8());
    qputenv("QUILLMARSH_TELEGRAM_API", api.config().apiBase.toString().toUtf8());
    {
        SceneWindows windows;
        ASSERT_TRUE(windows.open(WindowIds::sendASmile));
        // Becomes null when the window is deleted, which is how the test knows that it is gone and
        // not merely hidden.
        QPointer<QWidget> window = windows.window(WindowIds::sendASmile);
        auto* view = window->findChild<SendSmileView*>();
        ASSERT_NE(view, nullptr);
        view->editor()->setPlainText(QStringLiteral("bye"));
        view->findChild<QPushButton*>(QStringLiteral("send"))->click();
        EXPECT_TRUE(view->didSend());
        window->close();
        EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
    }
    // By now both the window and the object that managed it are destroyed, so the request must not
    // belong to either of them.
    EXPECT_TRUE(waitUntil([&] { return !api.requests.isEmpty(); }));
    ASSERT_EQ(api.requests.size(), 1);
    // The editor held only "bye"; the emoji and the space are put in front on the way out.
    EXPECT_EQ(QJsonDocument::fromJson(api.requests.first().body).object().value(QStringLiteral("text")).toString(),
              QStringLiteral("🥳 bye"));
    for (const char* name : {"QUILLMARSH_TELEGRAM_BOT_TOKEN", "QUILLMARSH_TELEGRAM_CHAT_ID", "QUILLMARSH_TELEGRAM_API"})
        qunsetenv(name);
}

// A note that cannot go anywhere is never thanked for: without a chat the window says that nothing can be sent and
// why, in place of the editor, and Send is off (Return too).
TEST_F(TelegramFixture, WithoutAChatTheWindowSaysNothingCanBeSentAndWhy)
{
    for (const char* name : {"QUILLMARSH_TELEGRAM_BOT_TOKEN", "QUILLMARSH_TELEGRAM_CHAT_ID", "QUILLMARSH_TELEGRAM_API"})
        qunsetenv(name);
    // Clearing the variables is not enough, because a configuration file in the default place
    // would also supply a chat.
    QFile::remove(TelegramConfiguration::defaultFilePath());
    SceneWindows windows;
    ASSERT_TRUE(windows.open(WindowIds::sendASmile));
    auto* view = windows.window(WindowIds::sendASmile)->findChild<SendSmileView*>();
    ASSERT_NE(view, nullptr);
    auto* send = view->findChild<QPushButton*>(QStringLiteral("send"));
    auto* reason = view->findChild<QLabel*>(QStringLiteral("smileUnavailable"));
    // Stops here if the label is absent, since the next lines read through the pointer.
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_TRUE(reason->text().startsWith(QStringLiteral("Nothing can be sent: no chat for notes is set up")))
        << qPrintable(reason->text());
    EXPECT_FALSE(view->editor()->isVisible());
    EXPECT_FALSE(send->isEnabled());
    // Qt ignores a click on a disabled button; the Return key reaches the view by another way and
    // is tried separately.
    send->click();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->didSend());
    // The service logs a line when it is asked to send without a configuration, so no such line
    // means that it was never asked.
    EXPECT_TRUE(logLines().filter(QStringLiteral("not sent")).isEmpty());

    // With a chat set up the form is as ever.
    qputenv("QUILLMARSH_TELEGRAM_BOT_TOKEN", kToken.toUtf8());
    qputenv("QUILLMARSH_TELEGRAM_CHAT_ID", kChat.toUtf8());
    // The old window must be gone before the next open, so that a new form is built with the chat
    // now set.
    QPointer<QWidget> first = windows.window(WindowIds::sendASmile);
    first->close();
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    ASSERT_TRUE(windows.open(WindowIds::sendASmile));
    view = windows.window(WindowIds::sendASmile)->findChild<SendSmileView*>();
    // The label is not just hidden but does not exist in a form that can send.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("smileUnavailable")), nullptr);
    EXPECT_TRUE(view->editor()->isVisible());
    EXPECT_TRUE(view->findChild<QPushButton*>(QStringLiteral("send"))->isEnabled());
    for (const char* name : {"QUILLMARSH_TELEGRAM_BOT_TOKEN", "QUILLMARSH_TELEGRAM_CHAT_ID"})
        qunsetenv(name);
}

TEST(TelegramConfiguration, ComesFromTheEnvironmentOrAPrivateFileOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("telegram.conf"));
    // Permissions are set after closing, once the content is in place. Truncating lets the same
    // path be written again with different rights.
    const auto write = [&](const QByteArray& text, QFile::Permissions permissions) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        f.setPermissions(permissions);
    };
    // Variables left set would supply a configuration by themselves and hide what the file does.
    for (const char* name : {"QUILLMARSH_TELEGRAM_BOT_TOKEN", "QUILLMARSH_TELEGRAM_CHAT_ID", "QUILLMARSH_TELEGRAM_API"})
        qunsetenv(name);
    EXPECT_FALSE(TelegramConfiguration::load(path));

    // The comment line has to be skipped, and no base address is given, so the public default
    // applies.
    const QByteArray file = "# feedback\nbot_token=" + kToken.toUtf8() + "\nchat_id=" + kChat.toUtf8() + "\n";
    write(file, QFile::ReadOwner | QFile::WriteOwner);
    auto config = TelegramConfiguration::load(path);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->botToken, kToken);
    EXPECT_EQ(config->chatId, kChat);
    EXPECT_EQ(config->apiBase, QUrl(QStringLiteral("https://api.telegram.org")));

    // The content is unchanged from the accepted file; only the read rights for group and others
    // make the difference.
    write(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QString problem;
    EXPECT_FALSE(TelegramConfiguration::load(path, &problem)) << "a file others can read is ignored";
    EXPECT_TRUE(problem.contains(path) && problem.contains(QStringLiteral("chmod 600"))) << qPrintable(problem);

    qputenv("QUILLMARSH_TELEGRAM_BOT_TOKEN", kToken.toUtf8());
    qputenv("QUILLMARSH_TELEGRAM_CHAT_ID", kChat.toUtf8());
    // Https is accepted for a remote host, plain http for the loopback address but not for a
    // remote host, and ftp not at all. A refused address voids the whole configuration, though
    // token and chat are set. The file is still readable by others, so it cannot step in.
    const struct {
        const char* api;
        bool accepted;
    } apis[] = {{"https://relay.example.org", true},
                {"http://127.0.0.1:8080", true},
                {"http://relay.example.org", false},
                {"ftp://relay.example.org", false}};
    for (const auto& a : apis) {
        qputenv("QUILLMARSH_TELEGRAM_API", a.api);
        EXPECT_EQ(TelegramConfiguration::load(path).has_value(), a.accepted) << a.api;
    }
    for (const char* name : {"QUILLMARSH_TELEGRAM_BOT_TOKEN", "QUILLMARSH_TELEGRAM_CHAT_ID", "QUILLMARSH_TELEGRAM_API"})
        qunsetenv(name);
}

} // namespace
