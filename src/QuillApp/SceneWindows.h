#pragma once

#include "Views/Shared/UrlOpener.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class WindowRouter;

// The windows that open on demand: "about", "updateInfo", "welcomeInfo", "sendASmile" and the settings window.
// Each is made at its first opening and brought to the front while it stays open; closing it lets it go, so the next
// opening builds its contents afresh from the settings. Registered with a window router.
class SceneWindows : public QObject {
    Q_OBJECT
public:
    // What the windows' contents need from the running program.
    struct Environment {
        UrlOpener openUrl; // default: the desktop, https and mailto only
        std::function<void(bool opaque)> setControlPanelOpaque;
        std::function<void(bool opaque)> setActionPanelOpaque;
        std::function<void(const QString& text)> sendFeedback; // default: the chat-bot sender, if configured
        // Why no note can be sent now (an empty text: it can); default: what the chat-bot sender's configuration
        // lacks.
        std::function<QString()> feedbackUnavailable;
    };

    explicit SceneWindows(QObject* parent = nullptr);
    ~SceneWindows() override;

    void registerWith(WindowRouter& router);
    Environment& environment() { return m_env; }

    // Opens (or raises) the window `id`; false for an unknown id.
    bool open(const QString& id);
    // The window `id` if it was opened once, else null.
    QWidget* window(const QString& id) const;

private:
    QWidget* create(const QString& id);
    QWidget* content(const QString& id, QWidget* window);

    Environment m_env;

    QHash<QString, QPointer<QWidget>> m_windows;
};
