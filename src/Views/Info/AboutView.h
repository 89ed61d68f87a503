#pragma once

#include "Views/Shared/UrlOpener.h"

#include <QWidget>

class TaggedTabs;

// The About screen: logo, name, version and credits; the tabs "What's new", "Roadmap", "More apps" and
// "Acknowledgements" (tags 1 to 4, opening on 1); the contact links and the copyright line. 600 by 600.
class AboutView : public QWidget {
    Q_OBJECT
public:
    explicit AboutView(UrlOpener opener, QWidget* parent = nullptr);
    TaggedTabs* tabs() const { return m_tabs; }

    static constexpr int side = 600;

private:
    TaggedTabs* m_tabs = nullptr;
};
