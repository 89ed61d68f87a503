#pragma once

#include "Views/Shared/UrlOpener.h"

#include <QWidget>

class TaggedTabs;

// The update-information screen: logo, "Quillmarsh updated", the running version and the tabs "What's new",
// "Roadmap" and "More apps" (tags 1 to 3, opening on 1). 700 by 500.
class UpdateInfoView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateInfoView(UrlOpener opener, QWidget* parent = nullptr);
    TaggedTabs* tabs() const { return m_tabs; }

private:
    TaggedTabs* m_tabs = nullptr;
};
