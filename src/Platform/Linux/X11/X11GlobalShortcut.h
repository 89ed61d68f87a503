#pragma once

#include "Platform/GlobalShortcut.h"

#include <memory>
#include <optional>

class DefaultsStore;
class X11Connection;
union _XEvent;

// The "showPanel" combination grabbed on the X server's root window (with its NumLock and CapsLock variants, so it
// works with either lock on), acting on the key's release; auto-repeat is made detectable so that holding the keys
// toggles nothing more. The combination lives in the defaults store under kShowPanelShortcutKey: a change there
// (the recorder, "Reset user defaults") grabs the new one. One another program holds is reported as "in use".
class X11GlobalShortcut : public GlobalShortcut {
    Q_OBJECT
public:
    X11GlobalShortcut(std::shared_ptr<X11Connection> connection, DefaultsStore& store);
    ~X11GlobalShortcut() override;

    QKeySequence shortcut() const override { return m_sequence; }
    bool setShortcut(const QKeySequence& sequence, QString* error) override;
    QString problem() const override { return m_problem; }

    // The X key symbol and modifier mask of a one-chord combination, or nothing for one X cannot grab.
    struct Grab {
        unsigned long keysym = 0;
        unsigned int modifiers = 0;
        friend bool operator==(const Grab&, const Grab&) = default;
    };
    static std::optional<Grab> grabFor(const QKeySequence& sequence);

private:
    void storedShortcutChanged();
    // Grabs `grab` in all lock variants: its key code, or 0 with nothing grabbed when another client holds any.
    int grab(const Grab& grab);
    void ungrabKeys(int keycode, unsigned int modifiers);
    void ungrab();
    void setProblem(const QString& problem);
    void handleEvent(_XEvent& event);

    std::shared_ptr<X11Connection> m_connection;
    DefaultsStore& m_store;
    QKeySequence m_sequence;
    std::optional<Grab> m_grab;
    int m_keycode = 0;
    bool m_pressed = false;
    QString m_problem;
};
