#pragma once

#include "Model/DragOperation.h"
#include "Model/SettingEnums.h"

#include <Qt>

// Where our drag operations meet Qt's drop actions. Qt numbers them differently (its move is 2), so the conversion
// happens only here, at the boundary.
Qt::DropAction toQtDropAction(DragOperation operation);
// Move for Qt's move; everything else (copy, link, ignore) is a copy.
DragOperation fromQtDropAction(Qt::DropAction action);

// The copy-or-move rule of a drop into a folder: move when the "defaultAction" setting says move and Alt is not
// held, or the setting says copy and Alt is held; copy otherwise.
DragOperation dropOperation(bool altHeld, SettingDefaultAction defaultAction);

// What a drop target tells the drag source, for an operation it will carry out itself: copy whenever the source
// allows a copy (a source told "move" may delete its files while the transfer still reads them; the transfer removes
// moved sources once they are copied), otherwise the operation.
Qt::DropAction answerForSource(Qt::DropActions possible, DragOperation operation);
