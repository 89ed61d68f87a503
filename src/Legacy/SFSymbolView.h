#pragma once

#include <QWidget>

// A small view that draws one named symbol of the program's set, 12 by 12, centred, in the palette's text colour.
class SFSymbolView final : public QWidget {
    Q_OBJECT
public:
    explicit SFSymbolView(QString symbolName, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_symbolName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QString m_symbolName;
};
