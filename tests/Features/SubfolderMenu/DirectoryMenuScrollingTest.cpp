#include "Features/SubfolderMenu/DirectoryMenuViewModel.h"

#include <gtest/gtest.h>

using namespace DirectoryMenuScrolling;

namespace {

TEST(DirectoryMenuScrollingTest, MoveHoverStartsAtRowZeroAndStopsAtTheEnds)
{
    struct Case {
        int rows;
        std::optional<int> hovered;
        int delta;
        std::optional<int> base, next;
    };
    const QList<Case> cases = {
        {0, std::nullopt, 1, std::nullopt, std::nullopt}, // no rows: nothing changes
        {0, 2, -1, 2, 2},
        {5, std::nullopt, 2, 0, 2}, // no highlight: from row 0 plus the rows scrolled
        {5, 3, 1, 3, 4},
        {5, 4, 3, 4, 4}, // stops at the last row, no wrap
        {5, 1, -4, 1, 0},
    };
    for (const Case& c : cases) {
        DirectoryMenuViewModel vm;
        for (int i = 0; i < c.rows; ++i)
            vm.items.append({QString::number(i), {}, false});
        vm.hoveredIndex = c.hovered;
        const auto [base, next] = vm.moveHover(c.delta);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(vm.hoveredIndex, c.next);
    }
}

TEST(DirectoryMenuScrollingTest, ScrollStateAtTheEnds)
{
    struct Case {
        qreal y, visible, content;
        ScrollState expected;
    };
    for (const Case& c : {Case{0, 100, 66, {false, false}}, Case{0.4, 100, 220, {false, true}},
                          Case{0.6, 100, 220, {true, true}}, Case{119.4, 100, 220, {true, true}},
                          Case{119.6, 100, 220, {true, false}}, Case{120, 100, 220, {true, false}}})
        EXPECT_EQ(scrollState(c.y, c.visible, c.content), c.expected) << c.y;
}

TEST(DirectoryMenuScrollingTest, WheelStepsWholeRows)
{
    qreal acc = 0;
    EXPECT_EQ(wheelRows(false, -120, acc), 1);
    EXPECT_EQ(wheelRows(false, 120, acc), -1);
    EXPECT_EQ(wheelRows(false, 0, acc), -1); // a zero delta steps up
    // Trackpad: -10 then -15 pixels make one row down, with 3 pixels left over.
    EXPECT_EQ(wheelRows(true, -10, acc), 0);
    EXPECT_EQ(wheelRows(true, -15, acc), 1);
    EXPECT_DOUBLE_EQ(acc, 3.0);
    EXPECT_EQ(wheelRows(true, 50, acc), -2);
    EXPECT_DOUBLE_EQ(acc, -3.0);
}

TEST(DirectoryMenuScrollingTest, OffsetsHeldToTheEndsAndRowsBroughtIntoView)
{
    // 10 rows (220) in a 100-high view: offsets 0 to 120.
    EXPECT_EQ(steppedOffset(0, -1, 100, 220), 0);
    EXPECT_EQ(steppedOffset(0, 2, 100, 220), 44);
    EXPECT_EQ(steppedOffset(110, 3, 100, 220), 120);
    EXPECT_EQ(offsetShowingRow(2, 0, 100, 220), std::nullopt);             // rows 0 to 4 are in view
    EXPECT_EQ(offsetShowingRow(5, 0, 100, 220), std::optional<qreal>(32)); // its bottom at the view's bottom
    EXPECT_EQ(offsetShowingRow(9, 0, 100, 220), std::optional<qreal>(120));
    EXPECT_EQ(offsetShowingRow(1, 60, 100, 220), std::optional<qreal>(22)); // its top at the view's top
}

} // namespace
