#pragma once

#include <QColor>
#include <QPalette>

// The three emphasis levels of a symbol or text: primary (full text colour), secondary and tertiary (fainter).
enum class ForegroundStyle { primary, secondary, tertiary };

// The colour of a style in a palette: the window text colour, at a lower opacity for the fainter styles.
QColor foregroundColor(ForegroundStyle style, const QPalette& palette);
