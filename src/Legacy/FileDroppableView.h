#pragma once

#include "Model/DragOperation.h"

#include <QWidget>

class QMimeData;

// A widget of the earlier panels that takes drags of local files and hands each step to its subclass: the operation
// the subclass answers decides what the drop does, while the drag source is told "copy" whenever it allows one (the
// transfer carries out a move itself). A drop is accepted only when the subclass handed the files over.
class FileDroppableView : public QWidget {
    Q_OBJECT
public:
    explicit FileDroppableView(QWidget* parent = nullptr);

protected:
    virtual DragOperation dragEntered() = 0;
    virtual DragOperation dragUpdated() = 0;
    virtual void dragExited() = 0;
    virtual bool dropped(const QMimeData* mime) = 0;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_inside = false;
};
