#pragma once

#include "Model/Tile.h"

#include <QFont>
#include <QIcon>
#include <QStaticText>
#include <QWidget>

// The standard content of a tile: an icon above its title, or beside it on a one-cell-high tile. The icon side and
// whether the title shows follow the tile's size.
class TileStandardView : public QWidget {
    Q_OBJECT
public:
    TileStandardView(const Tile& tile, const QIcon& image, const QString& title, QWidget* parent = nullptr);

    void setImage(const QIcon& image);
    void setTitle(const QString& title);
    const QString& title() const { return m_title; }

    // The icon's side for a tile of `size`.
    static int iconSide(const TileSize& size);
    // Whether the title is shown for a tile of `size`.
    static bool showsTitle(const TileSize& size);
    // Where the icon and the title go inside `bounds` (the tile's drawn extent); the title rectangle is empty when
    // no title shows.
    static QRect iconRect(const TileSize& size, const QRect& bounds);
    static QRect titleRect(const TileSize& size, const QRect& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws what lies under the icon and title (nothing here); a kind's content draws its own backgrounds here
    // rather than in widgets of their own.
    virtual void paintUnder(QPainter& p, const QRect& bounds);

private:
    // The title as laid out for `width` in `font`: shaped and elided once, not on every paint of the panel.
    const QStaticText& laidOutTitle(const QFont& font, int width);

    Tile m_tile;
    QIcon m_image;
    QString m_title;
    QStaticText m_titleText;
    QFont m_titleFont;
    int m_titleWidth = -1;
};
