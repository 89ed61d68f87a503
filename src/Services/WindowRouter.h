#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The identifiers of the windows that open on demand.
namespace WindowIds {
inline const QString about = QStringLiteral("about");
inline const QString updateInfo = QStringLiteral("updateInfo");
inline const QString welcomeInfo = QStringLiteral("welcomeInfo");
inline const QString sendASmile = QStringLiteral("sendASmile");
inline const QString settings = QStringLiteral("settings");
} // namespace WindowIds

// Opens the program's windows by identifier, and handles the "myApp://" links inside the process: the URL's host
// names the window ("myApp://updateInfo"), compared without regard to case. Nothing registers the scheme with the
// desktop, so no other program can open such a link here.
class WindowRouter : public QObject {
    Q_OBJECT
public:
    static WindowRouter& shared();

    using QObject::QObject;

    // Sets how the window `id` opens (replacing an earlier opener).
    void registerWindow(const QString& id, std::function<void()> opener);
    // Opens (or brings to the front) the window `id`; false when no such window is registered.
    bool open(const QString& id);
    // Opens the window an in-process link names; false for other schemes, unknown windows or windows that take no
    // links. Only "updateInfo" and "welcomeInfo" take links.
    bool openUrl(const QUrl& url);

    // Sends "myapp" links opened through QDesktopServices to this router.
    void installUrlHandler();
    void removeUrlHandler();

    static inline const QString scheme = QStringLiteral("myapp");

public Q_SLOTS:
    void handleUrl(const QUrl& url);

Q_SIGNALS:
    void windowOpened(const QString& id);

private:
    QHash<QString, std::function<void()>> m_openers;
};
