#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;

// The two-column rows of the settings tabs: a 180 px label column whose texts all end at one edge, and a 240 px
// control column whose controls start at one edge, aligned to the top.
namespace SettingsRows {

inline constexpr int labelWidth = 180;
inline constexpr int controlWidth = 240;
// The leading inset of toggles, steppers and the help texts.
inline constexpr int indent = 8;

// Adds a row labelled `label` holding `controls` to `layout`; returns the row.
QWidget* addRow(QBoxLayout* layout, const QString& label, QWidget* controls, const QString& objectName);
// A thin horizontal line between groups of rows.
void addDivider(QBoxLayout* layout);
// A footnote-size text in the secondary colour (plain text). With a `wrapWidth` it wraps at that width and keeps
// the full height of its lines.
QLabel* helpText(const QString& text, QWidget* parent = nullptr, int wrapWidth = 0);
// `child` indented by `left` pixels in a widget of its own.
QWidget* indented(QWidget* child, int left = indent);

} // namespace SettingsRows
