/*
 * Picks the tile that gets the keyboard focus, working on grid cells alone and keeping no state
 * between calls. For a move, moveFocus measures the focused tile and the others as Spans, and
 * gapAndOffset rejects those not wholly on the requested side. The smallest squared distance among
 * the rest wins. firstTile needs no Span and compares positions only.
 */
#include "Model/TileFocus.h"

#include <cstdlib>
#include <limits>

namespace TileFocus {

namespace {

// A tile's edges and centre in whole cells; half a size drops its remainder.
struct Span {
    // Wide enough that stored extremes cannot overflow.
    long long left, right, top, bottom, centreX, centreY;

    // Right and bottom are inclusive: x 2 with width 3 covers columns 2 to 4 and has centreX 3.
    // Members initialise in declared order, so left and top must stay declared ahead of the values
    // computed from them.
    explicit Span(const Tile& tile)
        : left(tile.position.x), right(left + tile.size.width - 1), top(tile.position.y),
          bottom(top + tile.size.height - 1), centreX(left + tile.size.width / 2), centreY(top + tile.size.height / 2)
    {
    }
};

// The gap and the sideways offset of `t` seen from `c`, when `t` lies wholly in `direction`.
std::optional<std::pair<long long, long long>> gapAndOffset(const Span& c, const Span& t, FocusDirection direction)
{
    // The comparisons are strict, so tiles that overlap along the direction of travel are no
    // candidates; tiles that touch have gap 1.
    switch (direction) {
    case FocusDirection::left:
        if (t.right < c.left)
            return std::pair<long long, long long>{c.left - t.right, std::llabs(t.centreY - c.centreY)};
        break;
    case FocusDirection::right:
        if (t.left > c.right)
            return std::pair<long long, long long>{t.left - c.right, std::llabs(t.centreY - c.centreY)};
        break;
    case FocusDirection::up:
        if (t.bottom < c.top)
            return std::pair<long long, long long>{c.top - t.bottom, std::llabs(t.centreX - c.centreX)};
        break;
    case FocusDirection::down:
        if (t.top > c.bottom)
            return std::pair<long long, long long>{t.top - c.bottom, std::llabs(t.centreX - c.centreX)};
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<QUuid> firstTile(const QList<Tile>& tiles)
{
    const Tile* best = nullptr;
    for (const Tile& tile : tiles) {
        if (!best || tile.position.x < best->position.x
            || (tile.position.x == best->position.x && tile.position.y < best->position.y))
            best = &tile;
    }
    if (!best)
        return std::nullopt;
    return best->id;
}

std::optional<QUuid> moveFocus(const QList<Tile>& tiles, const std::optional<QUuid>& focused, FocusDirection direction)
{
    const Tile* current = nullptr;
    if (focused) {
        for (const Tile& tile : tiles) {
            if (tile.id == *focused) {
                current = &tile;
                break;
            }
        }
    }
    if (!current) {
        if (tiles.isEmpty())
            return std::nullopt;
        return tiles.first().id;
    }

    const Span c(*current);
    const Tile* best = nullptr;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const Tile& tile : tiles) {
        // A tile of width 0 ends one cell before it starts and would otherwise count as left of
        // itself.
        if (tile.id == current->id)
            continue;
        const auto measured = gapAndOffset(c, Span(tile), direction);
        if (!measured)
            continue;
        // Gap 1 with offset 2 scores 5 and loses to gap 2 with offset 0, which scores 4.
        const long long distance = measured->first * measured->first + measured->second * measured->second;
        // Strictly less, so the earlier tile in the list keeps a tie.
        if (!best || distance < bestDistance) {
            best = &tile;
            bestDistance = distance;
        }
    }
    return best ? best->id : current->id;
}

} // namespace TileFocus
