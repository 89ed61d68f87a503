/*
 * Builds the pieces that a settings tab is stacked from. Rows, dividers and indent boxes start
 * without a parent and are owned once the layout they go into belongs to a widget. Nothing is kept
 * between calls, so the order of the calls alone decides the order on the tab.
 */
#include "Views/Settings/SettingsRows.h"

#include "Views/Shared/Palette.h"
#include "Views/Shared/Typography.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace SettingsRows {

QWidget* addRow(QBoxLayout* layout, const QString& label, QWidget* controls, const QString& objectName)
{
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, row);
    title->setObjectName(objectName + QStringLiteral("Label"));
    title->setTextFormat(Qt::PlainText);
    title->setFixedWidth(labelWidth);
    title->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Line the label's text up with the first line of the control beside it.
    title->setContentsMargins(0, 4, 0, 0);
    h->addWidget(title, 0, Qt::AlignTop);
    controls->setParent(row);
    // Both columns have a fixed width, so the rows come out equally wide and centring them below
    // still lines up their column edges.
    controls->setFixedWidth(controlWidth);
    h->addWidget(controls, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(row, 0, Qt::AlignHCenter);
    return row;
}

void addDivider(QBoxLayout* layout)
{
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
}

QLabel* helpText(const QString& text, QWidget* parent, int wrapWidth)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    Typography::makeFootnote(label);
    useSecondaryText(label);
    if (wrapWidth > 0) {
        label->setWordWrap(true);
        label->setFixedWidth(wrapWidth);
        // Must come after the footnote font is set: the number of lines, and so the height,
        // depends on it.
        label->setMinimumHeight(label->heightForWidth(wrapWidth));
    }
    return label;
}

QWidget* indented(QWidget* child, int left)
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(left, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(child, 0, Qt::AlignLeft);
    // The stretch takes the spare width; in a 240 px control column an indent of 8 leaves the
    // child up to 232 px.
    h->addStretch(1);
    return box;
}

} // namespace SettingsRows
