#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>

// The "Quit Quillmarsh" shortcut, Ctrl+Q, in every window of the program: each window gets the shortcut when it is
// first shown, so the key quits while any of them is the active window (as the command does on the original
// desktop). A control that takes the key itself (the shortcut recorder) keeps it.
class QuitShortcut : public QObject {
    Q_OBJECT
public:
    explicit QuitShortcut(std::function<void()> quit, QObject* parent = nullptr);

    static QKeySequence sequence() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_quit;
};
