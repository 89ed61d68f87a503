#include "Views/Menus/MenuOpeningClick.h"

#include "support/TimedMouse.h"

#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

// A menu opened at a press (here on a widget standing for a tile or the tray icon) takes no click that may be the
// second one of that double click, by the events' own times: not on an entry (one near the pointer, as "Remove
// All..." is above it when the menu opens upward), not outside; a click after the double-click interval is a choice.
// The opening press itself, held while the pointer glides onto an entry and let go there, chooses it however soon.
TEST(MenuOpeningClick, TheSecondClickOfTheDoubleClickThatOpenedAMenuChoosesNothing)
{
    MenuOpeningClick::install();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    enum class Click { single, doubled, heldAndMoved, openingGlide };
    const struct {
        const char* what;
        Click click;
        int after; // milliseconds from the opening press
        bool onEntry;
        bool chosen;
        bool openAfter;
    } cases[] = {
        {"a click on the entry at once", Click::single, interval / 4, true, false, true},
        {"a double click on the entry", Click::doubled, interval / 4, true, false, true},
        {"a click just outside", Click::single, interval * 3 / 4, false, false, true},
        {"a press at the end, let go over the entry after it", Click::heldAndMoved, interval - 1, true, false, true},
        {"a click on the entry once the interval is over", Click::single, interval, true, true, false},
        {"a click outside once the interval is over", Click::single, interval, false, false, false},
        {"the opening press glided onto the entry, let go soon", Click::openingGlide, 185, true, true, false},
        {"the opening press glided onto the entry, let go later", Click::openingGlide, 281, true, true, false},
        {"the opening press glided just outside, let go", Click::openingGlide, 281, false, false, true},
    };
    quint64 opened = 1000000;
    for (const auto& c : cases) {
        opened += 100000;
        QWidget opener;
        opener.resize(40, 40);
        QMenu menu;
        int chosen = 0;
        QAction* entry = menu.addAction(QStringLiteral("Remove All..."));
        QObject::connect(entry, &QAction::triggered, [&chosen] { ++chosen; });
        menu.addAction(QStringLiteral("Other"));

        TimedMouse::send(&opener, QEvent::MouseButtonPress, {20, 20}, opened, Qt::RightButton);
        menu.popup(QPoint(200, 300));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu)) << c.what;
        const QPoint at = c.onEntry ? menu.actionGeometry(entry).center() : QPoint(menu.width() / 2, menu.height() + 2);
        // The opening click's own release lands on the menu too (on the spot where it was pressed, unless it glides).
        if (c.click != Click::openingGlide)
            TimedMouse::send(&menu, QEvent::MouseButtonRelease, menu.actionGeometry(entry).center(), opened + 60,
                             Qt::RightButton);

        const quint64 time = opened + quint64(c.after);
        switch (c.click) {
        case Click::openingGlide:
            for (int step = 1; step <= 8; ++step)
                TimedMouse::send(&menu, QEvent::MouseMove, at + QPoint(8 - step, 4 * (8 - step)),
                                 opened + quint64(step * c.after / 10), Qt::RightButton);
            TimedMouse::send(&menu, QEvent::MouseButtonRelease, at, time, Qt::RightButton);
            break;
        case Click::single:
            TimedMouse::click(&menu, at, time, 40);
            break;
        case Click::doubled:
            TimedMouse::send(&menu, QEvent::MouseButtonPress, at, time);
            TimedMouse::send(&menu, QEvent::MouseButtonDblClick, at, time);
            TimedMouse::send(&menu, QEvent::MouseButtonRelease, at, time + 40);
            break;
        case Click::heldAndMoved:
            TimedMouse::send(&menu, QEvent::MouseButtonPress, at, time);
            for (int step = 0; step < 8; ++step)
                TimedMouse::send(&menu, QEvent::MouseMove, at + QPoint(step, 0), time + quint64(10 * step));
            TimedMouse::send(&menu, QEvent::MouseButtonRelease, at, time + 100);
            break;
        }
        EXPECT_EQ(chosen, c.chosen ? 1 : 0) << c.what;
        EXPECT_EQ(menu.isVisible(), c.openAfter) << c.what;
    }
}
