/*
 * Drives the smile sender and the More menu by clicks, keys and triggered actions, and compares
 * what they ask for with what is expected. Both views reach the outside through an Environment of
 * callbacks, which the fixtures fill with lambdas that append to lists or raise counters. Buttons
 * and actions are looked up by object name, so these names must stay in step with the views. The
 * menu also reads a shared ControlPanelState, which decides whether it is shown at all.
 */
#include "Model/ControlPanelState.h"
#include "Services/WindowRouter.h"
#include "Views/Feedback/MoreMenuView.h"
#include "Views/Feedback/SendSmileView.h"
#include "Views/Shared/ProductData.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct SmileFixture : ::testing::Test {
    QStringList sent;
    int dismissed = 0;
    int next = 0;
    // Declared last, so it is destroyed first, while the list and counters its callbacks write to
    // still exist.
    std::unique_ptr<SendSmileView> view;

    void SetUp() override
    {
        SendSmileView::Environment env;
        env.send = [this](const QString& text) { sent.append(text); };
        // Replaces the random choice of a reward with a fixed one. The modulo keeps the index in
        // range: with ten rewards, 3 stays 3 and 9 stays 9. A count of zero would divide by zero.
        env.pick = [this](int count) { return next % count; };
        env.dismiss = [this] { ++dismissed; };
        view = std::make_unique<SendSmileView>(env);
        view->show();
    }
    QPushButton* button(const char* name) { return view->findChild<QPushButton*>(QString::fromLatin1(name)); }
};

TEST_F(SmileFixture, SendPrefixesThePartyEmojiAndShowsThanksAtOnce)
{
    EXPECT_EQ(view->size(), QSize(400, 270));
    EXPECT_FALSE(view->didSend());
    next = 3;
    // Nothing has been typed yet. An empty message still goes out, as the emoji and its trailing
    // space.
    button("send")->click();
    EXPECT_EQ(sent, QStringList{QStringLiteral("🥳 ")});
    EXPECT_TRUE(view->didSend());
    EXPECT_EQ(view->rewardText(), SendSmileView::rewards().at(3));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("reward"))->text(), SendSmileView::rewards().at(3));

    // Goes back from the thanks to an empty form. Without the reset the second message would start
    // with leftovers of the first.
    button("sendAnother")->click();
    EXPECT_FALSE(view->didSend());
    EXPECT_TRUE(view->message().isEmpty());
    view->editor()->setFocus();
    QTest::keyClicks(view->editor(), QStringLiteral("line one"));
    QTest::keyClick(view->editor(), Qt::Key_Return); // a line break, not Send
    QTest::keyClicks(view->editor(), QStringLiteral("  two  "));
    // Still only the first message, which shows that Return in the editor did not send.
    EXPECT_EQ(sent.size(), 1);
    next = 9;
    button("send")->click();
    // The typed text is passed on untrimmed: the line break and the spaces on both sides of "two"
    // survive.
    EXPECT_EQ(sent.last(), QStringLiteral("🥳 line one\n  two  "));
    EXPECT_EQ(view->rewardText(), SendSmileView::rewards().at(9));
}

TEST_F(SmileFixture, EscapeCancelsAndReturnOutsideTheEditorSends)
{
    // With the focus on Cancel, Return must still send and not press the focused button. The
    // dismiss count of one after Close, further down, confirms that Cancel did not run.
    button("cancel")->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(sent.size(), 1);
    button("close")->click();
    EXPECT_EQ(dismissed, 1);
    // The dismiss callback only counts, so the view is still there and can be taken back to the
    // form for the Escape check.
    button("sendAnother")->click();
    view->editor()->setFocus();
    // The editor keeps Return for itself but must let Escape through to dismiss the view.
    QTest::keyClick(view->editor(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 2);
}

TEST(SmileRewards, TheTenLinesAreShownVerbatim)
{
    // Asserted rather than expected, because first(), at(1) and last() below need a filled list.
    ASSERT_EQ(SendSmileView::rewards().size(), 10);
    EXPECT_EQ(SendSmileView::rewards().first(), QStringLiteral("You just made my day. 🧡"));
    EXPECT_EQ(SendSmileView::rewards().at(1), QStringLiteral("You unlocked the “Feedback Hero” badge. 🏅"));
    EXPECT_EQ(SendSmileView::rewards().last(),
              QStringLiteral("You just powered up the developer by +10 energy. ⚡️😄"));
}

struct MoreMenuFixture : ::testing::Test {
    ControlPanelState state;
    int layoutModeCalls = 0;
    QStringList windows;
    QList<QUrl> opened;
    // Parent of the buttons that make() builds. A test's unique_ptr deletes its button at the end
    // of the test body, before this widget goes. QObject then takes the button off the parent's
    // child list, so it is not deleted twice.
    QWidget toolbar;

    std::unique_ptr<MoreMenuView> make()
    {
        MoreMenuView::Environment env;
        env.state = &state;
        env.enterLayoutMode = [this] { ++layoutModeCalls; };
        env.openWindow = [this](const QString& id) { windows.append(id); };
        env.openUrl = [this](const QUrl& url) { opened.append(url); };
        return std::make_unique<MoreMenuView>(env, &toolbar);
    }
    // Searches the menu's own actions first and then those of the submenus below it, which must be
    // its children to be found. An unknown name gives null, and the callers use the result
    // unchecked, so renaming an action in the view crashes the test here.
    static QAction* action(QMenu* menu, const char* name)
    {
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        for (QMenu* sub : menu->findChildren<QMenu*>())
            for (QAction* a : sub->actions())
                if (a->objectName() == QLatin1String(name))
                    return a;
        return nullptr;
    }
};

TEST_F(MoreMenuFixture, ItemsInOrderWithTheirKeys)
{
    auto more = make();
    EXPECT_EQ(more->text(), QStringLiteral("More"));
    EXPECT_LE(more->maximumWidth(), 80);
    QStringList items;
    for (QAction* a : more->moreMenu()->actions())
        items.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(items, (QStringList{"Add", "Edit Layout", "Collection", "|", "Go here to...", "Send a smile", "More Apps",
                                  "|", "Settings..."}));
    // The keys are single letters without a modifier, as they are meant for the open menu.
    EXPECT_EQ(action(more->moreMenu(), "editLayout")->shortcut().toString(), QStringLiteral("E"));
    EXPECT_EQ(action(more->moreMenu(), "settings")->shortcut().toString(), QStringLiteral("S"));

    action(more->moreMenu(), "settings")->trigger();
    action(more->moreMenu(), "sendASmile")->trigger();
    EXPECT_EQ(windows, (QStringList{WindowIds::settings, WindowIds::sendASmile}));
    action(more->moreMenu(), "editLayout")->trigger();
    EXPECT_EQ(layoutModeCalls, 1);
}

// The keys of the entries work while the menu is open (the key triggers the entry's action, not the menu's own
// activation), and the menu closes with them as with a click.
TEST_F(MoreMenuFixture, AnEntryRunByItsKeyClosesTheOpenMenu)
{
    auto more = make();
    toolbar.show();
    for (const char* name : {"editLayout", "settings"}) {
        // popup() returns at once, where exec() would block until the menu closes and leave no
        // chance to trigger an entry.
        more->moreMenu()->popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(more->moreMenu()));
        action(more->moreMenu(), name)->trigger();
        EXPECT_FALSE(more->moreMenu()->isVisible()) << name;
    }
    EXPECT_EQ(layoutModeCalls, 1);
    EXPECT_EQ(windows, QStringList{WindowIds::settings});
}

// The menu opened by a click takes its entries' keys whatever arrow keys moved in it before, in this opening or an
// earlier one (an arrow moves the keyboard focus into the menu).
TEST_F(MoreMenuFixture, TheEntriesKeysWorkAfterTheArrowKeys)
{
    auto more = make();
    toolbar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    const struct {
        QList<Qt::Key> keys;
        // This and the next field are running totals over all openings so far, not counts for one
        // opening. The third row, a lone S, therefore keeps 2 here and raises only settingsOpened
        // to 1, which also proves that S did not run Edit Layout.
        int layoutModeCalls;
        int settingsOpened;
    } openings[] = {
        {{Qt::Key_E}, 1, 0},
        {{Qt::Key_Down, Qt::Key_E}, 2, 0},
        {{Qt::Key_S}, 2, 1},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_S}, 2, 2},
        {{Qt::Key_Down, Qt::Key_Right, Qt::Key_E}, 3, 2}, // from the Add menu the arrow opened
        {{Qt::Key_E}, 4, 2},
    };
    int number = 0;
    for (const auto& opening : openings) {
        ++number;
        // Starts as false, so an opening in which the timer's code never ran fails too.
        bool closed = false;
        // Typed once the menu the click opens is up; the click returns once it has closed.
        QTimer::singleShot(0, [&] {
            // The active popup is looked up anew for each key, because an arrow may have opened a
            // submenu that now takes the keys. In the fifth row Down and Right lead into the Add
            // menu, and E is typed there. Once no popup is left, further keys are dropped.
            for (const Qt::Key key : opening.keys)
                if (QWidget* open = QApplication::activePopupWidget())
                    QTest::keyClick(open, key);
            // Recorded before the loop below closes what is left. That loop is needed because a
            // menu still open would keep the click from returning and hang the test, but it must
            // not hide the failure.
            closed = !QApplication::activePopupWidget();
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        QTest::mouseClick(more.get(), Qt::LeftButton);
        EXPECT_TRUE(closed) << "opening " << number;
        EXPECT_EQ(layoutModeCalls, opening.layoutModeCalls) << "opening " << number;
        EXPECT_EQ(windows.count(WindowIds::settings), opening.settingsOpened) << "opening " << number;
    }
}

TEST_F(MoreMenuFixture, ANarrowBarKeepsTheLabelWholeAndAWideOneShowsTheArrowAgain)
{
    auto more = make();
    toolbar.show();
    more->resize(80, 24);
    // Measured at a width where label and arrow both fit. The later widths are derived from it, so
    // the test does not depend on the font: a hint of 62, say, makes the squeezed width 61.
    const int withArrow = more->sizeHint().width();
    // Squeezed below what label and arrow need (the bar of a panel one cell wide): the label alone must still fit.
    more->resize(withArrow - 1, 24);
    EXPECT_LE(more->minimumSizeHint().width(), more->width());
    // It still asks for the arrow's room, so a layout with room to spare gives it back.
    EXPECT_EQ(more->sizeHint().width(), withArrow);
    // Room again: the arrow is back, and with it the wider hint.
    more->resize(withArrow, 24);
    EXPECT_EQ(more->sizeHint().width(), withArrow);
}

TEST_F(MoreMenuFixture, LinksOpenTheirExactAddresses)
{
    auto more = make();
    const ProductData& p = ProductData::shared();
    // The order of the names fixes the order in opened, which the checks below read by index.
    // These entries sit in submenus, so action() finds them in its second search.
    for (const char* name : {"requestFeature", "reportBug", "sendMail", "otherApp"})
        action(more->moreMenu(), name)->trigger();
    ASSERT_EQ(opened.size(), 4);
    const QString issues = p.feedbackHost + QStringLiteral("/hollowreed/Quillmarsh-Feedback/issues/new");
    EXPECT_EQ(opened.at(0).toString(),
              issues + QStringLiteral("?assignees=&labels=enhancement&projects=&template=feature_request.md&title="));
    EXPECT_EQ(opened.at(1).toString(),
              issues + QStringLiteral("?assignees=&labels=bug&projects=&template=bug_report.md&title="));
    EXPECT_EQ(opened.at(2).toString(), QStringLiteral("mailto:") + p.supportEmail);
    EXPECT_EQ(opened.at(3).toString(),
              p.otherAppSite + QStringLiteral("?utm_source=quillmarsh&utm_content=moremenu&utm_medium=ui"));
    EXPECT_EQ(action(more->moreMenu(), "sendMail")->text(), QStringLiteral("... send a mail to ") + p.supportEmail);
}

TEST_F(MoreMenuFixture, AbsentWhileTheToolbarFlagIsOff)
{
    toolbar.show();
    // Qt leaves a child hidden when it is added to a parent already on screen, so being visible
    // here means that the view showed itself.
    auto more = make();
    EXPECT_TRUE(more->isVisible());
    state.applyLayoutModePreset(true);
    EXPECT_FALSE(more->isVisible());
    // isVisible() would also be false under a hidden toolbar. isHidden() shows that the button
    // itself was hidden.
    EXPECT_TRUE(more->isHidden());
    state.applyLayoutModePreset(false);
    EXPECT_TRUE(more->isVisible());

    state.applyLayoutModePreset(true);
    // Only the state is set, which is enough as long as no entry of this menu is triggered.
    MoreMenuView::Environment env;
    env.state = &state;
    MoreMenuView loose(env); // made before it is placed: never a window of its own
    EXPECT_FALSE(loose.isVisible());
    // The toolbar now owns an object on the stack. That works because loose is a local and goes
    // before the fixture's toolbar, which would otherwise try to delete it.
    loose.setParent(&toolbar);
    EXPECT_TRUE(loose.isHidden());
}

} // namespace
