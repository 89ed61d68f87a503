#pragma once

#include <QWidget>

class ActivatingBackgroundView;

// The control panel: a frameless floating tool window of the program's tiles, movable by its background and
// resizable at its edges (as far as its content's size limits allow). It stays above other windows while floating.
// When it grows it moves, where it must, to lie whole on its screen.
// Its size limits come from the content it hosts.
class ControlPanelWindow : public QWidget {
    Q_OBJECT
public:
    // Made hidden, with the content rectangle's size; `content` is hosted above the background view.
    ControlPanelWindow(const QSize& size, QWidget* content);

    ActivatingBackgroundView* backgroundView() const { return m_background; }
    QWidget* content() const { return m_content; }

    // Takes the content's size limits now (they otherwise arrive on a later turn, and only while shown).
    void fitToContent();

    // Keeps the window above other windows (true) or at the normal level. A shown window stays shown.
    void setFloating(bool floating);
    bool isFloating() const;

Q_SIGNALS:
    void activeChanged(bool active);
    void resized(const QSize& size);
    void willClose();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ActivatingBackgroundView* m_background;
    QWidget* m_content;
};
