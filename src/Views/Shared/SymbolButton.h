#pragma once

#include "Views/Shared/Palette.h"

#include <QColor>
#include <QToolButton>

#include <optional>

// A flat button whose label is one bundled symbol (no frame, no text), drawn in a foreground style or a fixed colour.
// It never takes the keyboard focus. The toolbars are built from it.
class SymbolButton : public QToolButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbolName, int side, QWidget* parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    void setSymbolName(const QString& name);
    ForegroundStyle foregroundStyle() const { return m_style; }
    void setForegroundStyle(ForegroundStyle style);
    // A colour that replaces the style (e.g. red for a warning); nothing to go back to the style.
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> color);
    // The colour the symbol is drawn in now.
    QColor symbolColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_symbolName;
    int m_side;
    ForegroundStyle m_style = ForegroundStyle::primary;
    std::optional<QColor> m_tint;
};
