#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Core/Interaction/TimeSource.h"
#include "Features/SubfolderMenu/DirectoryFetcher.h"
#include "Model/DragOperation.h"

#include <QPoint>

#include <functional>
#include <memory>

// What the subfolder menu takes from outside: its timers, where the pointer is, where rows come from and what a drop
// would do now. defaultEnvironment() gives the real ones; tests give fakes.
struct DirectoryMenuEnvironment {
    // The timers of the hover delay, the scroll repeat and the pointer check.
    TimeSource* time = &steadyTime();
    // The pointer in screen coordinates.
    std::function<QPoint()> pointerPosition;
    // A fresh source of rows for each level.
    std::function<std::shared_ptr<DirectoryProviding>()> makeProvider;
    // The keyboard modifiers now (Alt decides between copy and move).
    ModifierReader modifiers;

    static DirectoryMenuEnvironment defaultEnvironment();
};
