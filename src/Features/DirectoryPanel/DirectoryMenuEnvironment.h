#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Features/DirectoryPanel/DirectoryFetcher.h"
#include "Model/DragOperation.h"

#include <QPoint>

#include <functional>
#include <memory>

// A timer of the subfolder menu (the hover delay, the scroll repeat, the pointer check). Tests drive fakes by hand.
class MenuTimer {
public:
    virtual ~MenuTimer() = default;
    // Starts (or restarts) the timer: `fire` runs after `milliseconds`, and again every `milliseconds` when
    // `repeating`.
    virtual void start(int milliseconds, bool repeating, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// What the subfolder menu takes from outside: its timers, where the pointer is, where rows come from and what a drop
// would do now. standard() gives the real ones; tests give fakes.
struct DirectoryMenuEnvironment {
    std::function<std::unique_ptr<MenuTimer>()> makeTimer;
    // The pointer in screen coordinates.
    std::function<QPoint()> pointerPosition;
    // A fresh source of rows for each level.
    std::function<std::shared_ptr<DirectoryProviding>()> makeProvider;
    // The keyboard modifiers now (Alt decides between copy and move).
    ModifierReader modifiers;

    static DirectoryMenuEnvironment standard();
};
