#pragma once

#include <QLabel>

// A word-wrapped plain-text label that is always as tall as its lines at the width it is given, so a layout never
// cuts a long text short.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
