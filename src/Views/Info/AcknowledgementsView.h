#pragma once

#include "Views/Shared/ProductData.h"
#include "Views/Shared/UrlOpener.h"

#include <QWidget>

class QLabel;

// One acknowledged library: its name over "Copyright @ <author> (<address>)", where only the address is a link.
class AcknowledgementsEntryView : public QWidget {
    Q_OBJECT
public:
    AcknowledgementsEntryView(const ProductData::Acknowledgement& entry, const UrlOpener& opener,
                              QWidget* parent = nullptr);
    // The caption as it reads.
    QString captionText() const;
    QLabel* linkLabel() const { return m_link; }

private:
    QString m_caption;
    QLabel* m_link = nullptr;
};

// The published libraries this program uses, in a vertical scroll view kept to the top-left corner.
class AcknowledgementsView : public QWidget {
    Q_OBJECT
public:
    explicit AcknowledgementsView(UrlOpener opener, QWidget* parent = nullptr);
    QList<AcknowledgementsEntryView*> entries() const { return m_entries; }

private:
    QList<AcknowledgementsEntryView*> m_entries;
};
