/*
 * Works out the highlight and the scroll offset of a menu level as plain numbers. The scrolling
 * functions hold no state: offsets, heights and the trackpad remainder come from the caller, who
 * applies the result.
 */
#include "Features/SubfolderMenu/DirectoryMenuViewModel.h"

#include <algorithm>
#include <cmath>

std::pair<std::optional<int>, std::optional<int>> DirectoryMenuViewModel::moveHover(int delta)
{
    if (items.isEmpty())
        return {hoveredIndex, hoveredIndex};
    // With no highlight, a delta of 1 lands on row 1, not row 0, and the answer is {0, 1}.
    const int base = hoveredIndex.value_or(0);
    const int next = std::clamp(base + delta, 0, int(items.size()) - 1);
    hoveredIndex = next;
    return {base, next};
}

namespace DirectoryMenuScrolling {

ScrollState scrollState(qreal y, qreal visibleHeight, qreal contentHeight)
{
    const qreal maxOffset = std::max<qreal>(0.0, contentHeight - visibleHeight);
    // Half a pixel of tolerance absorbs rounding: with 220 of content and 100 visible the limit is
    // 120, and 119.6 already counts as the bottom.
    return {y > 0.5, maxOffset - 0.5 > y};
}

qreal steppedOffset(qreal y, int rows, qreal visibleHeight, qreal contentHeight)
{
    const qreal maxOffset = std::max<qreal>(0.0, contentHeight - visibleHeight);
    return std::clamp(y + rows * rowHeight, 0.0, maxOffset);
}

int wheelRows(bool precise, qreal deltaY, qreal& accumulated)
{
    if (!precise)
        return deltaY < 0 ? 1 : -1;
    accumulated -= deltaY;
    const int rows = int(std::trunc(accumulated / rowHeight));
    // The remainder is kept for the next event: a delta of -50 steps 2 rows and leaves 6.
    accumulated -= rows * rowHeight;
    return rows;
}

std::optional<qreal> offsetShowingRow(int row, qreal y, qreal visibleHeight, qreal contentHeight)
{
    const qreal top = row * rowHeight;
    if (y > top)
        return std::max<qreal>(0.0, top);
    const qreal bottom = top + rowHeight;
    if (y + visibleHeight < bottom)
        return std::min(contentHeight - visibleHeight, bottom - visibleHeight);
    return std::nullopt;
}

} // namespace DirectoryMenuScrolling
