#pragma once

#include "Core/Interaction/FileDropDecisions.h"

#include <functional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;

// Qt's drag events of one drop target, handed to its decisions the same way for every target: only a drag that
// offers local files enters (anything else, text, web links or remote URLs, is refused at the entry, told of once in
// the log, and its drop never reaches the decisions); a drop is accepted only when the decisions handed the files
// over. The source hears
// answerToSource() while the drag moves and at the drop: a Qt source takes the last answer as the drop's result.
// A drag that leaves while the pointer is still over the target has not moved on: it ended there without a drop,
// which "drag.cancelled" tells the program.
class FileDropTarget {
public:
    explicit FileDropTarget(FileDropDecisions* decisions = nullptr) : m_decisions(decisions) {}

    void setDecisions(FileDropDecisions* decisions) { m_decisions = decisions; }
    // Whether the pointer is over the target now (asked when a drag leaves); without it no drag counts as cancelled.
    void setPointerOver(std::function<bool()> pointerOver) { m_pointerOver = std::move(pointerOver); }

    void enter(QDragEnterEvent* event);
    void move(QDragMoveEvent* event);
    void leave(QDragLeaveEvent* event);
    void drop(QDropEvent* event);
    // Hands `event` to the four above when it is a drag event; answers whether it was one.
    bool handle(QEvent* event);

    // Whether a drag of local files is over the target now.
    bool inside() const { return m_inside; }

private:
    static void answer(QDropEvent* event);

    FileDropDecisions* m_decisions;
    std::function<bool()> m_pointerOver;
    bool m_inside = false;
};
