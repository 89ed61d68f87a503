#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A tile background that flashes once in its colour each time flash() is called: the fill rises to the colour at
// 0.1 and its 2-point edge to a darker shade at 0.8, and both fall back, 0.2 seconds each way, linearly.
class FlashBackgroundView : public QWidget {
    Q_OBJECT
public:
    FlashBackgroundView(const QColor& colour, QWidget* parent = nullptr);

    // Starts one flash (again from the start when one runs).
    void flash();
    // 0 when idle, 1 at the height of a flash.
    double phase() const;
    bool isFlashing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    QVariantAnimation* m_animation;
};

// Flashes green: bind it to a folder record's flashSuccess, which each successful transfer toggles.
class FlashSuccessBackgroundView : public FlashBackgroundView {
    Q_OBJECT
public:
    explicit FlashSuccessBackgroundView(QWidget* parent = nullptr);
};

// Flashes red: bind it to a folder record's flashFail, which each failed transfer toggles.
class FlashFailBackgroundView : public FlashBackgroundView {
    Q_OBJECT
public:
    explicit FlashFailBackgroundView(QWidget* parent = nullptr);
};
