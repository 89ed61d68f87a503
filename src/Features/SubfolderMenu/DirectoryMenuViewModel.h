#pragma once

#include "Features/SubfolderMenu/DirectoryFetcher.h"

#include <QList>

#include <optional>
#include <utility>

// The rows of one subfolder menu level and which of them is highlighted.
class DirectoryMenuViewModel {
public:
    QList<DirectoryItem> items;
    std::optional<int> hoveredIndex;
    std::optional<int> selectedIndex; // reset by every load; nothing else sets it

    // Moves the highlight by `delta` rows, held to the first and last row; with no highlight it starts from row 0.
    // Answers the row it started from and the new row (both the current highlight, unchanged, when there are no rows).
    std::pair<std::optional<int>, std::optional<int>> moveHover(int delta);
};

// Scrolling the rows by whole rows: pure arithmetic on the offset of the rows' top edge.
namespace DirectoryMenuScrolling {

inline constexpr qreal rowHeight = 22.0;

struct ScrollState {
    bool canScrollUp = false;
    bool canScrollDown = false;
    bool operator==(const ScrollState&) const = default;
};

// Whether the rows can scroll further up or down, from the offset `y` of the visible part, its height and the
// height of all rows.
ScrollState scrollState(qreal y, qreal visibleHeight, qreal contentHeight);

// The offset after stepping `rows` rows from `y`, held between the top and the bottom.
qreal steppedOffset(qreal y, int rows, qreal visibleHeight, qreal contentHeight);

// The rows one wheel event steps. A mouse wheel (not `precise`) steps one row down for a negative delta and one row
// up otherwise; a trackpad's pixel deltas gather in `accumulated` until they make whole rows.
int wheelRows(bool precise, qreal deltaY, qreal& accumulated);

// The offset that brings row `row` into view, or nothing when it is in view already.
std::optional<qreal> offsetShowingRow(int row, qreal y, qreal visibleHeight, qreal contentHeight);

} // namespace DirectoryMenuScrolling
