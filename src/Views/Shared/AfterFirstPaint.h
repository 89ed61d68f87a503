#pragma once

#include <functional>

class QWidget;

// Runs `work` on the GUI thread once `window` has painted for the first time, or on the next turn when the window
// is not shown: work that nobody sees yet waits until the window the user is looking at is on screen.
void runAfterFirstPaint(QWidget* window, std::function<void()> work);
