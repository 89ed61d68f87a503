#pragma once

#include "Model/DragOperation.h"

#include <QWidget>

class QMimeData;

// What a drop target of the earlier panels decides: the operation offered while a drag is over it, what a drop
// does, and what a left press and its release do.
class FileDropDecisions {
public:
    virtual ~FileDropDecisions() = default;
    virtual DragOperation dragEntered() = 0;
    virtual DragOperation dragUpdated() = 0;
    virtual void dragExited() = 0;
    // Answers whether the files were handed over.
    virtual bool dropped(const QMimeData* mime) = 0;
    virtual void pressed() = 0;
    virtual void released() = 0;
};

// A widget of the earlier panels that takes drags of local files and left presses and hands each step to its
// decisions: the operation they answer decides what the drop does, while the drag source is told "copy" whenever it
// allows one (the transfer carries out a move itself). A drop is accepted only when the files were handed over.
class FileDroppableView : public QWidget {
    Q_OBJECT
public:
    explicit FileDroppableView(QWidget* parent = nullptr);

protected:
    void setDecisions(FileDropDecisions* decisions) { m_decisions = decisions; }

    // Drags of local files (entering, moving, leaving, dropping) and the left button go to the decisions.
    bool event(QEvent* event) override;

private:
    void answerDrag(QDragMoveEvent* event, bool entering);
    void drop(QDropEvent* event);
    bool press(QMouseEvent* event);

    FileDropDecisions* m_decisions = nullptr;
    bool m_inside = false;
};
