#include "Core/Interaction/DropAction.h"

Qt::DropAction toQtDropAction(DragOperation operation)
{
    return operation == DragOperation::move ? Qt::MoveAction : Qt::CopyAction;
}

DragOperation fromQtDropAction(Qt::DropAction action)
{
    return action == Qt::MoveAction ? DragOperation::move : DragOperation::copy;
}

DragOperation dropOperation(bool altHeld, SettingDefaultAction defaultAction)
{
    const bool settingMoves = defaultAction == SettingDefaultAction::move;
    return settingMoves != altHeld ? DragOperation::move : DragOperation::copy;
}
