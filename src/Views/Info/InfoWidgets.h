#pragma once

#include "Views/Shared/UrlOpener.h"

#include <QList>
#include <QString>
#include <QTabWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class TaggedTabs;

// Pieces shared by the About, update-information and Welcome screens.
namespace InfoWidgets {

// The bundled image asset `asset` ("Logo", "Crateleaf") drawn to fit `size` with its aspect ratio kept.
QLabel* image(const QString& asset, const QSize& size, QWidget* parent = nullptr);
// A 42 px medium-weight title of `first` and `second` on one line; `secondaryFirst` says which part is in the
// secondary colour (the first, or else the second).
QWidget* title(const QString& first, const QString& second, bool secondaryFirst, QWidget* parent = nullptr);
// "Version v" and the running version, in the secondary colour.
QLabel* versionLine(QWidget* parent = nullptr);
// A link: `label` shown as plain text (escaped) that opens `url` through `opener` (https and mailto only).
QLabel* link(const QString& label, const QUrl& url, const UrlOpener& opener, QWidget* parent = nullptr);
// A plain-text label.
QLabel* text(const QString& text, QWidget* parent = nullptr);
// A borderless vertical scroll view of `content`, on the ground of the view around it.
QScrollArea* scrollArea(QWidget* content, const QString& objectName, QWidget* parent = nullptr);
// The layout of the update-information and Welcome screens: the 80 px logo, `title` and the version line, centred
// 8 apart, then their tabs 16 below; returns the tabs.
TaggedTabs* headedScreen(QWidget* screen, QWidget* title);

} // namespace InfoWidgets

// A tab widget whose tabs are known by whole-number tags, as the information screens number them.
class TaggedTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit TaggedTabs(QWidget* parent = nullptr);
    void addTaggedTab(QWidget* page, const QString& label, int tag);
    // Shows the tab tagged `tag`; false for an unknown tag.
    bool selectTag(int tag);
    // The tag of the tab on show, or -1.
    int currentTag() const;
    const QList<int>& tags() const { return m_tags; }

private:
    QList<int> m_tags;
};
