#pragma once

#include "Core/Interaction/FileDropTarget.h"

#include <QWidget>

// A widget that takes drags of local files for its decisions (a tile, a row of the earlier panels, the empty
// panel, the earlier shelf); see FileDropTarget for what enters and what the source hears. Without decisions it
// refuses every drag.
class FileDropView : public QWidget {
    Q_OBJECT
public:
    explicit FileDropView(FileDropDecisions* decisions, QWidget* parent = nullptr);

protected:
    void setDecisions(FileDropDecisions* decisions) { m_target.setDecisions(decisions); }
    bool event(QEvent* event) override;

private:
    FileDropTarget m_target;
};
