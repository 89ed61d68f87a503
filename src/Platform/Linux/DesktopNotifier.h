#pragma once

#include "Platform/UserNotifier.h"

#include <QDBusConnection>
#include <QObject>

// A notification of the desktop's notification service (org.freedesktop.Notifications on the session bus); where no
// session bus or no service answers, a small window of the program's own says the same.
class DesktopNotifier final : public QObject, public UserNotifier {
    Q_OBJECT
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void notify(const QString& summary, const QString& body) override;

    // The window shown when no notification service answers (non-modal, gone when closed).
    static void showWindow(const QString& summary, const QString& body);

Q_SIGNALS:
    // Once for each notify(), when it is clear who shows it: the desktop's service (true) or the window (false).
    void shown(bool byTheDesktop);

private:
    QDBusConnection m_bus;
};
