#pragma once

#include "Core/Interaction/FileDropDecisions.h"
#include "Views/Shared/FileDropView.h"

// What a drop target of the earlier panels decides beyond the drop: what a left press and its release do.
class FileDropAndPressDecisions : public FileDropDecisions {
public:
    virtual void pressed() = 0;
    virtual void released() = 0;
};

// A widget of the earlier panels that takes drags of local files and left presses and hands each step to its
// decisions.
class FileDroppableView : public FileDropView {
    Q_OBJECT
public:
    explicit FileDroppableView(QWidget* parent = nullptr);

protected:
    void setDecisions(FileDropAndPressDecisions* decisions);

    // The left button goes to the decisions; drags go to FileDropView.
    bool event(QEvent* event) override;

private:
    bool press(QMouseEvent* event);

    FileDropAndPressDecisions* m_decisions = nullptr;
};
