#pragma once

// The operation of a drag, by the raw values the drop targets and the transfer run use: 1 copies, 16 moves.
// Converted to Qt::DropAction only where Qt's drag and drop is met.
enum class DragOperation : int { copy = 1, move = 16 };

inline int rawValue(DragOperation operation)
{
    return static_cast<int>(operation);
}
