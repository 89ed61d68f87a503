/*
 * Settles two separate answers for a drop: what the transfer does and what the drag's source
 * hears.
 */
#include "Core/Interaction/DropAction.h"

#include "Model/Settings.h"

Qt::DropAction answerToSource(Qt::DropActions possible)
{
    if (possible.testFlag(Qt::CopyAction))
        return Qt::CopyAction;
    return possible.testFlag(Qt::MoveAction) ? Qt::MoveAction : Qt::IgnoreAction;
}

DragOperation dropOperation(bool altHeld, SettingDefaultAction defaultAction, bool moveAllowed)
{
    const bool settingMoves = defaultAction == SettingDefaultAction::move;
    // Differing flags mean move: setting move without Alt, or copy with Alt. Equal flags, such as
    // move with Alt, mean copy.
    return moveAllowed && settingMoves != altHeld ? DragOperation::move : DragOperation::copy;
}

DragOperation dropOperation(bool altHeld, bool moveAllowed)
{
    return dropOperation(altHeld, Settings::defaultAction.read(), moveAllowed);
}
