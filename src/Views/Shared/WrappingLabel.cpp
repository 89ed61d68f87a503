/*
 * Raises or lowers the label's minimum height to fit its wrapped text on each resize.
 */
#include "Views/Shared/WrappingLabel.h"

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void WrappingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    const int needed = heightForWidth(width());
    // A new minimum can cause another resize; the comparison stops the repetition.
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}
