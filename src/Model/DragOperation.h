#pragma once

// The operation of a drag, by the raw values the drop targets and the transfer run use: 1 copies, 16 moves.
// Converted to Qt::DropAction only where Qt's drag and drop is met.
enum class DragOperation : int { copy = 1, move = 16 };

inline int rawValue(DragOperation operation)
{
    return static_cast<int>(operation);
}

// Any raw value but 16 is a copy.
inline DragOperation dragOperationFromRaw(int raw)
{
    return raw == static_cast<int>(DragOperation::move) ? DragOperation::move : DragOperation::copy;
}
