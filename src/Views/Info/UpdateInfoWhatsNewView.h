#pragma once

#include <QStringList>
#include <QWidget>

// The notes of this release, one line each, kept to the top-left corner.
class UpdateInfoWhatsNewView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateInfoWhatsNewView(QWidget* parent = nullptr);
    static QStringList notes();
};
