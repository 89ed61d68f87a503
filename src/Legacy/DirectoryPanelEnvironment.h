#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Core/Interaction/SubfolderListing.h"
#include "Core/Interaction/TimeSource.h"

#include <QPointF>
#include <QPointer>

#include <functional>

#include "Root/AppState.h"

// What the earlier panels take from around them: the state that receives their transfer jobs, the file system they
// list, the first screen's width they open beside, the pointer, the clock and the keyboard, as
// whoever opens them gives them.
struct DirectoryPanelEnvironment {
    QPointer<AppState> appState;
    ListingFileSystem* fileSystem = nullptr;
    std::function<int()> firstScreenWidth;
    std::function<QPointF()> pointer;
    TimeSource* time = &steadyTime();
    ModifierReader modifiers;
};
