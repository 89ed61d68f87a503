#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>

// A menu opens under the pointer at the press that opens it (a right click on a tile, a click on the tray icon), so
// the second click of a double click there lands on the menu: on the entry right above or below the pointer, or just
// outside it. Presses and double clicks that reach an open menu within the desktop's double-click interval of the
// press that opened it are dropped, and so is the rest of a click whose press was (a menu chooses the entry where a
// button held over it is let go): the menu stays open and nothing is chosen; a click after that is a choice. The
// release of the opening press itself is a choice where it lands on an entry (a press, a glide onto the entry and a
// release, however quick); elsewhere within the interval it is dropped too, so that the menu stays open.
// Both times are the events' own (when the window system saw them), so that a program slow to handle them, on a busy
// machine, judges alike. A menu that opens without a press (from a key) has no opening press to count from, only the
// last one before it, which is then long past. One filter on the application serves every menu of the program.
class MenuOpeningClick : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the running application, once (later calls do nothing).
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MenuOpeningClick(QObject* parent);

    // Whether a press or a release at `time` on `menu` may still belong to the double click that opened it.
    bool withinOpeningClick(const QObject* menu, quint64 time) const;
    // Whether `at` (in the menu's own coordinates) lies on one of the entries of `menu`.
    static bool overEntry(const QObject* menu, QPoint at);

    // The time of the last press anywhere in the program, once there was one.
    quint64 m_lastPress = 0;
    bool m_pressSeen = false;
    // The menus open now, with the time of the press that opened them.
    QHash<const QObject*, quint64> m_openedBy;
    // The menu whose press was dropped, until the buttons are let go.
    const QObject* m_dropping = nullptr;
};
