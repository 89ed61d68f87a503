#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

// The defaults key under which the recorded "showPanel" combination is kept (portable text, e.g. "Ctrl+Alt+P"); the
// grab follows every change of it.
inline const QString kShowPanelShortcutKey = QStringLiteral("shortcut_showPanel");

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
    // The recorded combination could not be grabbed; `reason` is "in use" when another program holds it.
    void registrationFailed(const QKeySequence& sequence, const QString& reason);
};
