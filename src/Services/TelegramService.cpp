/*
 * Loads the chat settings and posts feedback notes to the bot API with them. load() takes the
 * values from the environment or from a private file, refuses an insecure address, and otherwise
 * returns the configuration the service is built with. sendMessage() turns it into a URL and a
 * JSON body, starts the request and leaves the rest to a handler on the reply. The bot token is
 * part of the request URL, which is why the address is checked before use and why the log gets
 * only the host.
 */
#include "Services/TelegramService.h"

#include "Platform/SecureEndpoint.h"
#include "Services/Logger.h"

#include <QFile>
#include <QFileDevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDefaultApi = QStringLiteral("https://api.telegram.org");

// The file's values, when only its owner can read or write it; `ignored` is set for a file that is there but not
// read.
QHash<QString, QString> readPrivateFile(const QString& path, bool* ignored)
{
    QHash<QString, QString> values;
    struct stat st {};
    // A missing file is no offence: `ignored` stays false, and the user is told that no chat is
    // set up rather than to mend permissions.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return values;
    // Any group or other bit disqualifies the file: 0600 passes, while 0640 leaves the group's
    // read bit and is refused. stat() follows symbolic links, so the target's owner and mode
    // count.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Logger::warning(QStringLiteral("The feedback configuration file is ignored: it must belong to you and be "
                                       "readable by you only (chmod 600)."));
        *ignored = true;
        return values;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits the line, so a value may itself contain "=". Lines without a
        // key are passed over.
        if (eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}
} // namespace

QString TelegramConfiguration::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quillmarsh/telegram.conf");
}

std::optional<TelegramConfiguration> TelegramConfiguration::load(const QString& filePath, QString* problem)
{
    const auto nothing = [problem](const QString& why) -> std::optional<TelegramConfiguration> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QString token = qEnvironmentVariable("QUILLMARSH_TELEGRAM_BOT_TOKEN");
    QString chat = qEnvironmentVariable("QUILLMARSH_TELEGRAM_CHAT_ID");
    QString api = qEnvironmentVariable("QUILLMARSH_TELEGRAM_API");
    bool fileIgnored = false;
    // Token and chat are taken as a pair: if the environment lacks either, both come from the
    // file, so a token never meets a chat from the other source.
    if (token.isEmpty() || chat.isEmpty()) {
        const QHash<QString, QString> file = readPrivateFile(filePath, &fileIgnored);
        token = file.value(QStringLiteral("bot_token"));
        chat = file.value(QStringLiteral("chat_id"));
        // The address is separate: one from the environment wins even when the pair comes from the
        // file. With the pair complete in the environment, the file and its "api" line are not
        // read.
        if (api.isEmpty())
            api = file.value(QStringLiteral("api"));
    }
    if (token.isEmpty() || chat.isEmpty())
        return nothing(fileIgnored ? QStringLiteral("Nothing can be sent: the chat settings in %1 are not read, as "
                                                    "that file must belong to you and be readable by you only "
                                                    "(chmod 600).")
                                         .arg(filePath)
                                   : QStringLiteral("Nothing can be sent: no chat for notes is set up on this "
                                                    "computer. The quillmarsh manual page says how to set one up."));
    TelegramConfiguration config;
    config.apiBase = QUrl(api.isEmpty() ? kDefaultApi : api);
    config.botToken = token;
    config.chatId = chat;
    // Checked for the default address and a configured one alike, before any request can carry the
    // token.
    if (!isSecureEndpoint(config.apiBase)) {
        Logger::warning(QStringLiteral("The feedback service address is ignored: it must use https."));
        return nothing(QStringLiteral("Nothing can be sent: the address set for the chat service does not use "
                                      "https."));
    }
    return config;
}

TelegramService::TelegramService(std::optional<TelegramConfiguration> configuration, QNetworkAccessManager& network)
    : m_config(std::move(configuration)), m_network(network)
{
}

QByteArray TelegramService::body(const QString& chatId, const QString& text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("chat_id"), chatId}, {QStringLiteral("text"), text}})
        .toJson(QJsonDocument::Compact);
}

void TelegramService::sendMessage(const QString& text)
{
    // The service may be built without a configuration or with a partly filled one, so
    // completeness is tested here again.
    if (!m_config || !m_config->isComplete()) {
        Logger::warning(QStringLiteral("Feedback is not configured; the message was not sent."));
        return;
    }
    QUrl url = m_config->apiBase;
    QString path = url.path();
    // Dropping one trailing slash avoids a double one: "/proxy/" becomes
    // "/proxy/bot…/sendMessage", and a bare "/" becomes "/bot…/sendMessage".
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/bot") + m_config->botToken + QStringLiteral("/sendMessage"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // In milliseconds: a transfer without progress for a minute is aborted, and then finishes with
    // an error that is logged below.
    request.setTransferTimeout(60000);
    QNetworkReply* reply = m_network.post(request, body(m_config->chatId, text));
    const QString host = url.host();
    // The handler captures the reply and the host but not the service, so the service may be gone
    // when the answer comes.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, host] {
        // An HTTP status means the service answered: its reply is not examined.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // Qt also reports statuses such as 404 as errors; `answered` keeps those out of the log.
        if (reply->error() != QNetworkReply::NoError && !answered) {
            const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
            Logger::warning(QStringLiteral("Error sending message to Telegram: ")
                            + QString::fromLatin1(name ? name : "UnknownNetworkError") + QStringLiteral(" (") + host
                            + QStringLiteral(")"));
        }
        // The caller of post() owns the reply. It is deleted later because its own signal is still
        // being delivered here.
        reply->deleteLater();
    });
}
