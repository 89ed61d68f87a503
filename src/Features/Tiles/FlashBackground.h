#pragma once

#include <QColor>
#include <QObject>

class QPainter;
class QRectF;
class QVariantAnimation;

// A tile background that flashes once in its colour each time flash() is called: the fill rises to the colour at
// 0.1 and its 2-point edge to a darker shade at 0.8, and both fall back, 0.2 seconds each way, linearly. The tile's
// content paints it under itself; changed() asks for that paint at each step of a flash.
class FlashBackground : public QObject {
    Q_OBJECT
public:
    FlashBackground(const QColor& colour, QObject* parent = nullptr);

    // Flashes green: bind it to a folder record's flashSuccess, which each successful transfer toggles.
    static FlashBackground* success(QObject* parent);
    // Flashes red: bind it to a folder record's flashFail, which each failed transfer toggles.
    static FlashBackground* fail(QObject* parent);

    // Starts one flash (again from the start when one runs).
    void flash();
    // 0 when idle, 1 at the height of a flash.
    double phase() const;
    bool isFlashing() const;
    // Draws the flash as it stands now into `bounds` (the tile's drawn extent); nothing at rest.
    void paint(QPainter& p, const QRectF& bounds) const;

Q_SIGNALS:
    void changed();

private:
    QColor m_colour;
    QVariantAnimation* m_animation;
};
