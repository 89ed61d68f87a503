// The earlier shelf drop target.
#include "Legacy/StashDropTarget.h"
#include "Legacy/LegacyFixture.h"
#include "Root/DataModel.h"

#include <QSignalSpy>

namespace {

class StashDropTargetTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        // The set is loaded before a shelf is added to its data model; the tests then work on the
        // first shelf there.
        state.loadSet(1);
        state.dataModel()->addShelfTile(1, 1);
        shelf = state.dataModel()->stashTiles().first();
    }
    // The target is given its shelf as text: the id without braces, in upper case.
    QString shelfId() const { return shelf->id().toString(QUuid::WithoutBraces).toUpper(); }
    ShelfTilePtr shelf;
};

TEST_F(StashDropTargetTest, HoverIsOfferedCopyAndEndsOnLeaving)
{
    DroppableViewCoordinator target(&state, shelfId(), true);
    QSignalSpy hovered(&target, &DroppableViewCoordinator::hoveredChanged);
    EXPECT_EQ(target.dragEntered(true), DragOperation::copy);
    EXPECT_TRUE(target.hovered());
    target.dragExited();
    EXPECT_FALSE(target.hovered());
    // One change on entering and one on leaving.
    EXPECT_EQ(hovered.size(), 2);
}

TEST_F(StashDropTargetTest, DropsAreRefusedWhenOffOrWithoutLocalFiles)
{
    const QUrl a = file("a.txt");
    // The last argument switches the target off. The drop is then refused even with a local file,
    // and no hover remains.
    DroppableViewCoordinator off(&state, shelfId(), false);
    off.dragEntered(true);
    EXPECT_FALSE(off.dropped({mime({a}).get()}));
    EXPECT_FALSE(off.hovered());

    DroppableViewCoordinator on(&state, shelfId(), true);
    on.dragEntered(true);
    EXPECT_FALSE(on.dropped({mime({QUrl("https://example.org/a")}).get()}));
    EXPECT_TRUE(on.hovered()); // a drop that cannot be read leaves the hover as it was
    EXPECT_TRUE(shelf->stashedFiles().isEmpty());
}

TEST_F(StashDropTargetTest, FilesAlreadyOnTheShelfAreReportedTheOthersAddedInOrder)
{
    const QUrl a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
    DroppableViewCoordinator target(&state, shelfId(), true);
    EXPECT_TRUE(target.dropped({mime({b}).get()}));
    EXPECT_FALSE(target.urlsAddedTwice());
    target.dragEntered(true);
    // b is already on the shelf, so it keeps its place and sets the flag. c and a are appended in
    // the order they were dropped, which gives b, c, a. One duplicate does not make the whole drop
    // fail.
    EXPECT_TRUE(target.dropped({mime({c, b, a}).get()}));
    EXPECT_EQ(shelf->stashedFiles(), (QList<QUrl>{b, c, a}));
    EXPECT_TRUE(target.urlsAddedTwice());
    EXPECT_FALSE(target.hovered());
}

} // namespace
