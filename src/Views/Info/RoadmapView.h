#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;

// One card of the roadmap: a title, an optional version label (shown only with a colour) and detail lines.
struct RoadmapEntry {
    QUuid id = QUuid::createUuid();
    QString text;
    std::optional<QString> labelText;
    std::optional<QColor> labelColor;
    QStringList bulletPoints;
};

// The built-in roadmap, column by column.
namespace Roadmap {
QList<RoadmapEntry> plannedEntries();
QList<RoadmapEntry> inProgressEntries();
QList<RoadmapEntry> doneEntries();
} // namespace Roadmap

// A card: title row (title wrapping, pill at the trailing end) over the detail lines, on a rounded opaque ground.
class RoadmapEntryView : public QWidget {
    Q_OBJECT
public:
    explicit RoadmapEntryView(const RoadmapEntry& entry, QWidget* parent = nullptr);
    // The version pill, or null when the entry has no label colour.
    QLabel* pill() const { return m_pill; }
    QList<QLabel*> detailLines() const { return m_details; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_pill = nullptr;
    QList<QLabel*> m_details;
};

// A column: its symbol and title over its cards, on a rounded half-transparent ground.
class RoadmapColumnView : public QWidget {
    Q_OBJECT
public:
    RoadmapColumnView(const QString& systemName, const QString& text, const QColor& color,
                      const QList<RoadmapEntry>& entries, QWidget* parent = nullptr);
    QList<RoadmapEntryView*> cards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<RoadmapEntryView*> m_cards;
};

// The roadmap: three equal columns "Planned", "In Progress" and "Done" that scroll as one.
class RoadmapView : public QWidget {
    Q_OBJECT
public:
    explicit RoadmapView(QWidget* parent = nullptr);
    QList<RoadmapColumnView*> columns() const { return m_columns; }

private:
    QList<RoadmapColumnView*> m_columns;
};
