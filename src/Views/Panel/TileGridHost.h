#pragma once

#include "Model/ViewContext.h"

#include <QWidget>

#include <functional>

class AppState;

// Makes the tile grid a panel shows: `allowReordering` is on in the control panel, off in the action panel. The
// panel owns the widget it gets.
using TileGridFactory =
    std::function<QWidget*(AppState* state, bool allowReordering, ViewContext context, QWidget* parent)>;

// The stand-in used when no grid factory is given: an empty area of the grid's size.
QWidget* makeTileGridPlaceholder(AppState* state, ViewContext context, QWidget* parent);
