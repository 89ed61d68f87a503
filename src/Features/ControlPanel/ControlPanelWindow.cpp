#include "Features/ControlPanel/ControlPanelWindow.h"

#include <QLabel>
#include <QVBoxLayout>

ControlPanelWindow::ControlPanelWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ControlPanelWindow"));
    setWindowTitle(QStringLiteral("Quillmarsh"));
    resize(520, 360);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Drop files onto a tile to move them to a favourite folder."), this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
}

void ControlPanelWindow::present()
{
    show();
    raise();
    activateWindow();
}
