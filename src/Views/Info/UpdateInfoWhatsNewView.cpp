/*
 * Turns a fixed list of notes into a column of text labels, in list order.
 */
#include "Views/Info/UpdateInfoWhatsNewView.h"

#include "Views/Info/InfoWidgets.h"

#include <QLabel>
#include <QVBoxLayout>

QStringList UpdateInfoWhatsNewView::notes()
{
    // The bullet and the word before the colon are part of each translated string, so a
    // translation has to carry them too.
    return {tr("• feat: Use shortcut to bring hidden panel to front"),
            tr("• feat: Updated app icon for macOS 26 Tahoe"), tr("• fix: Incorrect naming of iCloud Drive folders")};
}

UpdateInfoWhatsNewView::UpdateInfoWhatsNewView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateInfoWhatsNewView"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(4);
    for (const QString& line : notes())
        v->addWidget(InfoWidgets::text(line, this), 0, Qt::AlignLeft);
    v->addStretch(1);
}
