#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Model/DragOperation.h"

// What a drop target decides while a drag of local files is over it, apart from the widget that receives the drag:
// the operation the drop would carry out (asked at the entry and at every update, so a held Alt counts as it changes;
// `moveAllowed` says whether the drag's source allows a move), the drag's leaving, and the drop itself.
class FileDropDecisions {
public:
    virtual ~FileDropDecisions() = default;
    virtual DragOperation dragEntered(bool moveAllowed) = 0;
    // A drag update: an event, or a rest tick of the target's own clock (which goes by what the last event said).
    virtual DragOperation dragUpdated(bool moveAllowed) = 0;
    virtual void dragExited() = 0;
    // Answers whether the files were handed over.
    virtual bool dropped(const DragOffer& drag) = 0;
};
