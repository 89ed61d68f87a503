#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

// A named system-wide keyboard shortcut ("showPanel"), recorded by the user; no default combination.
class GlobalShortcut : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalShortcut() override = default;

    virtual QKeySequence shortcut() const = 0;
    // Records and grabs a combination; an empty sequence clears it. False with `error` (e.g. "in use") on failure.
    virtual bool setShortcut(const QKeySequence& sequence, QString* error) = 0;

Q_SIGNALS:
    // The combination was pressed and released.
    void activated();
    void shortcutChanged(const QKeySequence& sequence);
};
