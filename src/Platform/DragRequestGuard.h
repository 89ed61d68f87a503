#pragma once

#include <functional>
#include <memory>

class QMimeData;

// Keeps the window system answering requests for this program's drag data while it lives (on X11, those the toolkit
// would refuse: see Platform/Linux/X11/XdndRequestGuard.h). Made by DragRequestGuards.
class DragRequestGuard {
public:
    virtual ~DragRequestGuard() = default;
};

// Makes the guards the drag launcher keeps while it runs drags.
class DragRequestGuards {
public:
    // The data of the drag being served: running, or dropped and not yet read (null when there is none).
    using DataSource = std::function<const QMimeData*()>;

    virtual ~DragRequestGuards() = default;
    // A guard answering from `data`, or null where the window system needs none.
    virtual std::unique_ptr<DragRequestGuard> install(DataSource data) = 0;
};
