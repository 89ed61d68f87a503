#pragma once

#include "Views/Shared/UrlOpener.h"

#include <QWidget>

class TaggedTabs;

// The Welcome screen: logo, "Welcome to Quillmarsh", the running version and the "More apps" tab. 700 by 500.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(UrlOpener opener, QWidget* parent = nullptr);
    TaggedTabs* tabs() const { return m_tabs; }

private:
    TaggedTabs* m_tabs = nullptr;
};
