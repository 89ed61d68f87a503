#pragma once

#include "Root/DataModel.h"
#include "Views/Panel/TileGridHost.h"

#include <QPointer>
#include <QWidget>

class AppState;
class QVBoxLayout;

// The content of the action panel: the tiles of the set on screen on a grid that cannot be rearranged, 4 points in
// from every edge, at exactly the action panel size the application state computes (nothing but the background
// while the set has no tile).
class PanelActionView : public QWidget {
    Q_OBJECT
public:
    PanelActionView(AppState* state, TileGridFactory makeGrid = {}, QWidget* parent = nullptr);

    QWidget* grid() const { return m_grid; }
    // The content size for an action panel size.
    static QSize sizeFor(const QSizeF& actionPanelSize);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshBody();
    void refreshSize();

    AppState* m_state;
    TileGridFactory m_makeGrid;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_grid;
};
