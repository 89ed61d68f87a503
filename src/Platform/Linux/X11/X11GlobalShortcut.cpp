#include "Platform/Linux/X11/X11GlobalShortcut.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Linux/X11/X11Connection.h"
#include "Platform/LogStore.h"

// Xlib last: its macros (None, Bool, KeyPress) collide with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

const QString kInUse = QStringLiteral("in use");

// The lock modifiers a grab must not depend on: CapsLock, NumLock (Mod2 on nearly every keymap), both.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

std::optional<unsigned long> keysymFor(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return static_cast<unsigned long>(key); // Latin-1 keys share their code with their key symbol
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Page_Up;
    case Qt::Key_PageDown:
        return XK_Page_Down;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<X11GlobalShortcut::Grab> X11GlobalShortcut::grabFor(const QKeySequence& sequence)
{
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination chord = sequence[0];
    const auto keysym = keysymFor(chord.key());
    if (!keysym)
        return std::nullopt;
    unsigned int modifiers = 0;
    const Qt::KeyboardModifiers qt = chord.keyboardModifiers();
    if (qt & Qt::ShiftModifier)
        modifiers |= ShiftMask;
    if (qt & Qt::ControlModifier)
        modifiers |= ControlMask;
    if (qt & Qt::AltModifier)
        modifiers |= Mod1Mask;
    if (qt & Qt::MetaModifier)
        modifiers |= Mod4Mask;
    return Grab{*keysym, modifiers};
}

X11GlobalShortcut::X11GlobalShortcut(std::shared_ptr<X11Connection> connection, DefaultsStore& store)
    : m_connection(std::move(connection)), m_store(store)
{
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_connection->display(), True, &supported);
    m_connection->addEventHandler(this, [this](XEvent& event) { handleEvent(event); });
    // The store may be written from any thread: the grab follows on the GUI thread.
    connect(
        &m_store, &DefaultsStore::changed, this,
        [this](const QString& key) {
            if (key == kShowPanelShortcutKey)
                storedShortcutChanged();
        },
        Qt::QueuedConnection);
    storedShortcutChanged();
}

X11GlobalShortcut::~X11GlobalShortcut()
{
    ungrab();
    m_connection->flush();
}

void X11GlobalShortcut::storedShortcutChanged()
{
    const QKeySequence stored = QKeySequence::fromString(m_store.stringValue(kShowPanelShortcutKey).value_or(QString()),
                                                         QKeySequence::PortableText);
    if (stored == m_sequence && (m_grab || stored.isEmpty()))
        return;
    ungrab();
    m_sequence = stored;
    QString problem;
    if (!stored.isEmpty()) {
        const auto wanted = grabFor(stored);
        if (!wanted)
            problem = QStringLiteral("cannot be used");
        else if (const int keycode = grab(*wanted); keycode == 0)
            problem = kInUse;
        else {
            m_grab = wanted;
            m_keycode = keycode;
        }
    }
    if (!problem.isEmpty())
        LogStore::shared().append(QStringLiteral("Shortcut"),
                                  QStringLiteral("The shortcut %1 for showing the panel is %2.")
                                      .arg(stored.toString(QKeySequence::NativeText), problem));
    setProblem(problem);
    Q_EMIT shortcutChanged(m_sequence);
}

bool X11GlobalShortcut::setShortcut(const QKeySequence& sequence, QString* error)
{
    if (!sequence.isEmpty()) {
        const auto wanted = grabFor(sequence);
        if (!wanted) {
            if (error)
                *error = QStringLiteral("cannot be used");
            return false;
        }
        // The combination held already needs no second grab; another is tried before the old one goes.
        if (wanted != m_grab) {
            const int keycode = grab(*wanted);
            if (keycode == 0) {
                if (error)
                    *error = kInUse;
                return false;
            }
            ungrab();
            m_grab = wanted;
            m_keycode = keycode;
        }
    } else {
        ungrab();
    }
    m_sequence = sequence;
    setProblem(QString());
    if (sequence.isEmpty())
        m_store.remove(kShowPanelShortcutKey);
    else
        m_store.setValue(kShowPanelShortcutKey, sequence.toString(QKeySequence::PortableText));
    Q_EMIT shortcutChanged(m_sequence);
    return true;
}

int X11GlobalShortcut::grab(const Grab& wanted)
{
    Display* display = m_connection->display();
    const int keycode = XKeysymToKeycode(display, wanted.keysym);
    if (keycode == 0)
        return 0;
    const unsigned long first = m_connection->nextRequestSerial();
    for (unsigned int lock : kLockVariants)
        XGrabKey(display, keycode, wanted.modifiers | lock, m_connection->rootWindow(), True, GrabModeAsync,
                 GrabModeAsync);
    if (m_connection->errorsSince(first).contains(BadAccess)) {
        ungrabKeys(keycode, wanted.modifiers);
        return 0;
    }
    return keycode;
}

void X11GlobalShortcut::ungrabKeys(int keycode, unsigned int modifiers)
{
    for (unsigned int lock : kLockVariants)
        XUngrabKey(m_connection->display(), keycode, modifiers | lock, m_connection->rootWindow());
    m_connection->flush();
}

void X11GlobalShortcut::ungrab()
{
    if (!m_grab)
        return;
    ungrabKeys(m_keycode, m_grab->modifiers);
    m_grab.reset();
    m_keycode = 0;
    m_pressed = false;
}

void X11GlobalShortcut::setProblem(const QString& problem)
{
    // Each combination that fails is reported, even when the one before failed the same way.
    m_problem = problem;
    if (!problem.isEmpty())
        Q_EMIT registrationFailed(m_sequence, problem);
}

void X11GlobalShortcut::handleEvent(XEvent& event)
{
    if (!m_grab || (event.type != KeyPress && event.type != KeyRelease)
        || static_cast<int>(event.xkey.keycode) != m_keycode)
        return;
    const unsigned int modifiers = event.xkey.state & ~(LockMask | Mod2Mask);
    if (event.type == KeyPress) {
        // Held keys repeat as presses only (detectable auto-repeat): one toggle per release. The press that took the
        // grab decides; a repeat after a modifier was let go first (Control up, the key still held) takes nothing
        // back.
        m_pressed = m_pressed || modifiers == m_grab->modifiers;
        return;
    }
    // A server that does not honour detectable auto-repeat sends each repeat as a release with a press of the same
    // time right behind it: that release is no release.
    Display* display = m_connection->display();
    if (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time)
            return;
    }
    if (std::exchange(m_pressed, false))
        Q_EMIT activated();
}
