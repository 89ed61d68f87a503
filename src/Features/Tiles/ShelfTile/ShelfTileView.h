#pragma once

#include "Model/ShelfTile.h"
#include "Model/Tile.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QPropertyAnimation;
class ShelfDragOut;
class TileFrameState;

// The note that pops up under a shelf's pile when a drop brought files that were parked already. Closing it (a click
// anywhere else, Escape) counts as the user's dismissal.
class ShelfDuplicateWarning : public QWidget {
    Q_OBJECT
public:
    explicit ShelfDuplicateWarning(QWidget* parent = nullptr);

    // Takes the size its text needs. Measured when the note first shows rather than when every shelf is built: most
    // shelves never show it, and the measure would load a font for nothing at launch.
    void fitToText();

Q_SIGNALS:
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A shelf tile's content: the newest three parked files as a small fanned pile (the newest in front, the two before
// it tilted to either side), "N files" under it on a tile two or more cells high, and an empty tray when nothing is
// parked. Each arrival fans the pile out anew and lets the front icon settle from a little larger. A press on the
// pile drags every parked file out (not in layout mode).
class ShelfTileView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    // Takes `dragOut` (which acts on the application state) as its own; draws by `frameState` (layout mode).
    ShelfTileView(const Tile& tile, ShelfTilePtr shelfTile, const TileFrameState* frameState, ShelfDragOut* dragOut,
                  QWidget* parent = nullptr);
    ~ShelfTileView() override;

    // The icons in the pile's slots, newest first (null icons for empty slots).
    const QIcon& image(int slot) const { return m_images[slot]; }
    int fileCount() const { return m_fileCount; }
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);
    qreal scale() const { return m_scale; }
    void setScale(qreal factor);
    int iconSide() const;
    bool showsCountLine() const;
    // Where the pile is drawn, and the part of it a press drags out (empty in layout mode).
    QRect pileRect() const;
    QRect dragSourceRect() const;
    bool dragging() const;

    ShelfDragOut* dragOut() const { return m_dragOut; }
    ShelfDuplicateWarning* duplicateWarning() const { return m_warning; }
    // The pile as one image, for the drag.
    QPixmap pileImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateStack();
    void updateWarning();
    bool layoutMode() const;
    void paintPile(QPainter& p, const QRectF& pile) const;

    Tile m_tile;
    ShelfTilePtr m_shelfTile;
    QPointer<const TileFrameState> m_frameState;
    ShelfDragOut* m_dragOut = nullptr;
    ShelfDuplicateWarning* m_warning = nullptr;
    QPropertyAnimation* m_fanOut = nullptr;
    QPropertyAnimation* m_settle = nullptr;
    QIcon m_images[3];
    qreal m_rotation = 0.0;
    qreal m_scale = 1.0;
    int m_fileCount = 0;
    bool m_shown = false;
};
