#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// Where the feedback notes go: the chat-bot API's address, the bot token and the chat. Read at run time only, never
// built in and never kept in the settings store; the token never reaches a log line.
struct TelegramConfiguration {
    QUrl apiBase; // "https://api.telegram.org" unless configured
    QString botToken;
    QString chatId;

    bool isComplete() const { return apiBase.isValid() && !botToken.isEmpty() && !chatId.isEmpty(); }

    // From QUILLMARSH_TELEGRAM_BOT_TOKEN, QUILLMARSH_TELEGRAM_CHAT_ID and QUILLMARSH_TELEGRAM_API, else from the
    // file `filePath` ("bot_token=", "chat_id=", "api=" lines) when only its owner may read it. Nothing when neither
    // gives both values, and then `problem` (when given) says why nothing can be sent, in the user's words. An API
    // address is taken only over https, or over http to this machine.
    static std::optional<TelegramConfiguration> load(const QString& filePath = defaultFilePath(),
                                                     QString* problem = nullptr);
    // $XDG_CONFIG_HOME/quillmarsh/telegram.conf
    static QString defaultFilePath();
};

// Posts one feedback note to the configured chat. The request runs on the program's network access manager and is
// never awaited: sendMessage() returns at once. A transport failure is logged with the error's name and the host
// only (the error text carries the request URL, and so the token); a reply with an HTTP status is not examined.
class TelegramService {
public:
    TelegramService(std::optional<TelegramConfiguration> configuration, QNetworkAccessManager& network);

    void sendMessage(const QString& text);

    // The request body: {"chat_id": ..., "text": ...}, compact.
    static QByteArray body(const QString& chatId, const QString& text);

private:
    std::optional<TelegramConfiguration> m_config;
    QNetworkAccessManager& m_network;
};
