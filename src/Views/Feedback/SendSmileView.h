#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;

// The "Send a smile" form: a short note to the maker, sent with a party emoji in front; Send shows a thank-you view
// with a reward line at once, whatever becomes of the request. Where nothing can be sent (no chat is set up), the
// form says so and why in place of the editor, and Send is off. 360 by 230 inside a 20 px margin.
class SendSmileView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        std::function<void(const QString& text)> send; // hands the text to the sender; returns at once
        std::function<int(int count)> pick;            // a reward index below `count`; default: uniform random
        std::function<void()> dismiss;                 // closes the window; default: close() on the window
        // Why nothing can be sent, read when the view is made; an empty text (or member): the note can go.
        std::function<QString()> cannotSend;
    };

    explicit SendSmileView(Environment environment, QWidget* parent = nullptr);

    static const QStringList& rewards();

    bool didSend() const;
    bool canSend() const { return m_cannotSend.isEmpty(); }
    QString message() const;
    QString rewardText() const { return m_rewardText; }
    QTextEdit* editor() const { return m_editor; }

public Q_SLOTS:
    void send();
    void sendAnother();
    void dismiss();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* form();
    QWidget* thanks();

    Environment m_env;
    QStackedWidget* m_stack = nullptr;
    QTextEdit* m_editor = nullptr;
    QPushButton* m_send = nullptr;
    QLabel* m_reward = nullptr;
    QString m_rewardText;
    QString m_cannotSend;
    bool m_isSending = false;
};
