#pragma once

#include "Views/Shared/UrlOpener.h"

#include <QWidget>

// The maker's other app: its icon, a link to its project page and one line about it, kept to the top-left corner.
class UpdateInfoOtherProjects : public QWidget {
    Q_OBJECT
public:
    explicit UpdateInfoOtherProjects(UrlOpener opener, QWidget* parent = nullptr);
};
