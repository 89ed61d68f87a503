/*
 * Follows the one shared DirectoryMenuRoot through opening, replacing, closing and releasing its
 * menu. open only sends a listing request; a menu is held once answer delivers rows for the newest
 * request. Closing and releasing are separate steps: a closed menu is still held until it is
 * released or replaced, and is deleted later by the event loop. The log lines written on the way
 * are checked too, as they show how far an opening got.
 */
#include "Features/SubfolderMenu/DirectoryMenuRoot.h"
#include "fakes/FakeDirectoryMenu.h"
#include "support/CapturingSink.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class DirectoryMenuRootTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The root is shared by the whole process, so a menu left in it would reach the next test.
        // It is closed first, while the root still refers to it.
        closeDirectoryMenu();
        releaseDirectoryMenu();
    }
    void open(const QString& root)
    {
        DirectoryMenuRoot::shared().open(QUrl::fromLocalFile(root), QRectF(100, 100, 36, 36), nullptr, {}, {},
                                         world.env);
    }
    void answer(size_t request, const DirectoryFetchResult& result)
    {
        world.answer(request, result);
        // The answer may reach the menu through queued events, so a few rounds are run before the
        // caller looks at the result.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    DirectoryMenu* held() const { return DirectoryMenuRoot::shared().menu(); }
    // Whether a menu let go of is deleted once the event loop comes round.
    static bool deleted(const QPointer<DirectoryMenu>& menu)
    {
        return waitUntil([&] {
            // Deferred deletes are sent explicitly, since processEvents alone does not deliver
            // them when no event loop is running.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return menu.isNull();
        });
    }

    FakeMenuWorld world;
    const DirectoryFetchResult rows = FakeMenuWorld::listed({FakeMenuWorld::item("A", false)});
};

TEST_F(DirectoryMenuRootTest, AMenuWithRowsIsShownAndHeld)
{
    open("/fav/");
    EXPECT_EQ(held(), nullptr); // nothing until the rows are there
    answer(0, rows);
    ASSERT_NE(held(), nullptr);
    EXPECT_TRUE(held()->isVisible());
}

TEST_F(DirectoryMenuRootTest, NothingToShowHoldsNoMenuButRefusedAccessKeepsTheOldOne)
{
    open("/fav/");
    answer(0, rows);
    // A QPointer turns null when the menu is deleted, so it can still be asked about after the
    // root has let go.
    QPointer<DirectoryMenu> first = held();
    open("/locked/");
    EXPECT_TRUE(first->isClosing()); // closed before the new one is built
    answer(1, {DirectoryFetchResult::Status::accessDenied, {}, {}});
    // Refused access puts nothing in the old menu's place: it stays held although it is already
    // closed.
    EXPECT_EQ(held(), first.data());

    open("/empty/");
    answer(2, FakeMenuWorld::listed({}));
    EXPECT_EQ(held(), nullptr);
    EXPECT_TRUE(deleted(first));
}

TEST_F(DirectoryMenuRootTest, AccessToTheRootIsLoggedBeforeTheMenuIsShown)
{
    const auto opening = [] {
        QStringList lines;
        for (const QString& line : CapturingSink::shared().take()) {
            // Keeps the lines about opening and cuts each at ", at ", so that what follows there
            // does not matter to the comparison.
            if (line.startsWith("Building menu") || line.startsWith("Access granted")
                || line.startsWith("Showing directory menu") || line.startsWith("Failed to fetch"))
                lines << line.section(", at ", 0, 0);
        }
        return lines;
    };
    CapturingSink::shared().take();
    open("/fav/");
    answer(0, rows);
    EXPECT_EQ(opening(), (QStringList{"Building menu for root directory: /fav/",
                                      "Access granted for /fav/. Building directory menu.",
                                      "Showing directory menu for /fav/ as root ? true"}));
    open("/locked/");
    answer(1, {DirectoryFetchResult::Status::accessDenied, {}, {}});
    // No "Access granted" line here, whereas the failed listing below does log it: access was
    // given there and only the reading went wrong.
    EXPECT_EQ(opening(), QStringList{"Building menu for root directory: /locked/"});
    open("/broken/");
    answer(2, {DirectoryFetchResult::Status::failed, {}, QStringLiteral("unreadable")});
    EXPECT_EQ(opening(), (QStringList{"Building menu for root directory: /broken/",
                                      "Access granted for /broken/. Building directory menu.",
                                      "Failed to fetch directory items: unreadable"}));
}

TEST_F(DirectoryMenuRootTest, OnlyTheNewestRequestOpensAMenu)
{
    // Requests are numbered in the order of the open calls: 0 is /first/, 1 is /second/.
    open("/first/");
    open("/second/");
    answer(1, rows);
    QPointer<DirectoryMenu> second = held();
    ASSERT_TRUE(second);
    answer(0, rows); // the late answer to the first request
    EXPECT_EQ(held(), second.data());
    EXPECT_FALSE(second->isClosing());
    int visibleRoots = 0;
    // Counted over all top-level widgets, because a menu wrongly opened by the late answer would
    // not have to be the held one.
    for (QWidget* w : QApplication::topLevelWidgets())
        visibleRoots += qobject_cast<DirectoryMenu*>(w) && w->isVisible();
    EXPECT_EQ(visibleRoots, 1);
}

TEST_F(DirectoryMenuRootTest, ClosingDropsAListingStillUnderWayAndReleaseLetsGo)
{
    open("/fav/");
    // Both calls come while request 0 is unanswered and no menu is held, so the answer must find
    // nothing left to open.
    closeDirectoryMenu();
    releaseDirectoryMenu();
    answer(0, rows);
    EXPECT_EQ(held(), nullptr);

    open("/fav/");
    answer(1, rows);
    QPointer<DirectoryMenu> menu = held();
    CapturingSink::shared().take();
    closeDirectoryMenu();
    EXPECT_TRUE(menu->isClosing());
    EXPECT_EQ(held(), menu.data()); // the reference stays until released
    releaseDirectoryMenu();
    EXPECT_EQ(held(), nullptr);
    EXPECT_TRUE(deleted(menu));
    closeDirectoryMenu();
    // One line for each closeDirectoryMenu call since the sink was emptied: the first found a
    // menu, the second came after the release and found none.
    EXPECT_EQ(CapturingSink::shared().take(),
              (QStringList{"Is directoryMenu nil? false", "Is directoryMenu nil? true"}));
}

} // namespace
