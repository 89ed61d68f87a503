#pragma once

// The panel in which a shared view is drawn. A view that is told nothing draws for the control panel.
enum class ViewContext { control, action };

inline constexpr ViewContext defaultViewContext = ViewContext::control;
