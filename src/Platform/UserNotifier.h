#pragma once

#include <QString>

// Tells the user something that no window of the program shows: a desktop notification, or a small window where no
// notification service runs. It needs no tray.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    // `summary` is one short line; `body` may say more (plain text).
    virtual void notify(const QString& summary, const QString& body) = 0;
};
