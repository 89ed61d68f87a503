#pragma once

#include <QSizeF>

// The rows and margins the panel windows draw around the tile grid. The panel sizes the application state computes
// cover the grid and the room the original windows had for their controls; the frameless windows here lay the
// compact toolbar, the grid and the full toolbar out one below the other, so their height differs from those sizes
// by a fixed amount.
namespace PanelChrome {

inline constexpr int compactToolbarHeight = 28;
inline constexpr int toolbarHeight = 32;
inline constexpr int sideMargin = 4;
inline constexpr int actionPanelPadding = 4;

// Window height minus the computed control panel height: 28 + 44·rows (+ 32 with the toolbar) against 44·rows + 34.
inline constexpr int controlPanelExtraHeight(bool showToolbar)
{
    return compactToolbarHeight + (showToolbar ? toolbarHeight : 0) - 34;
}

// Window height minus the computed action panel height: 44·rows + 8 against 44·rows − 20.
inline constexpr int actionPanelExtraHeight = 28;

inline QSizeF controlPanelWindowSize(const QSizeF& panelSize, bool showToolbar)
{
    return QSizeF(panelSize.width(), panelSize.height() + controlPanelExtraHeight(showToolbar));
}

inline QSizeF actionPanelWindowSize(const QSizeF& panelSize)
{
    return QSizeF(panelSize.width(), panelSize.height() + actionPanelExtraHeight);
}

} // namespace PanelChrome
