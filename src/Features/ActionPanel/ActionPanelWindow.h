#pragma once

#include <QWidget>

class ActivatingBackgroundView;

// The action panel: a small frameless window above every other window that never takes the keyboard focus, so the
// drag in another application goes on while it is shown. Its size is its content's.
class ActionPanelWindow : public QWidget {
    Q_OBJECT
public:
    ActionPanelWindow(const QSize& size, QWidget* content);

    // Puts the content in an empty window (the panel can be made before what it shows).
    void setContent(QWidget* content);

    ActivatingBackgroundView* backgroundView() const { return m_background; }
    QWidget* content() const { return m_content; }

    // Takes the content's size limits now (they otherwise arrive on a later turn, and only while shown).
    void fitToContent();

Q_SIGNALS:
    void resized(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ActivatingBackgroundView* m_background;
    QWidget* m_content = nullptr;
};
