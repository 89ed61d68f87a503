#pragma once

#include "Core/Interaction/DropPayload.h"

#include <QStringList>

class QDropEvent;

// What a drag without local files carried, in words, from its formats: "archive members (direct save)", "a web image",
// "a web link", "addresses of no existing local file", "an image", "text" or "data".
QString refusedDragContents(const QStringList& formats);

// Says in one routine line of the log that a drag was refused and what it carried, once per drag: the drag that
// crosses one refusing target after another is told of at the first. Another program's drag counts once for each
// time it comes into a window of the program, with the formats its source announced; a drag of the program's own
// (or one the window system does not announce) once for the data it carries, with the formats Qt reports.
void logRefusedDrag(const QDropEvent* event, const DragOffer& drag);
