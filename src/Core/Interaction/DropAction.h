#pragma once

#include "Model/DragOperation.h"
#include "Model/SettingEnums.h"

#include <Qt>

// The copy-or-move rule of a drop into a folder: move when the "defaultAction" setting says move and Alt is not
// held, or the setting says copy and Alt is held, and only when the drag's source allows a move (`moveAllowed`);
// copy otherwise. A source that allows only copying is never moved from.
DragOperation dropOperation(bool altHeld, SettingDefaultAction defaultAction, bool moveAllowed);
// The rule with the stored "defaultAction" setting: what every drop into a folder does.
DragOperation dropOperation(bool altHeld, bool moveAllowed);

// What a drag source is told while its drag is over a drop target of ours and at the drop: copy whenever it allows
// one, whatever the drop will do. A Qt source takes the last answer it was given before the release as the drop's
// result, and one that hears "move" may delete its files while the transfer still reads them; the transfer carries
// out a move itself, removing the sources once they are copied and checked. A source that allows no copy hears the
// move it offers; one that offers neither is answered Qt::IgnoreAction: an answer it does not allow would be
// replaced by its own proposal.
Qt::DropAction answerToSource(Qt::DropActions possible);
