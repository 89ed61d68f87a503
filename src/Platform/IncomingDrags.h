#pragma once

#include <QStringList>

#include <optional>

// What another program's drag over this program's windows announced to the window system when it came in: the
// formats its source offers. Qt presents such a drag's data in its own terms, which can claim more than the source
// offered: it shows a browser's link ("text/x-moz-url") as a list of URLs as well.
class IncomingDrags {
public:
    struct Announcement {
        // Counts the drags that came in, one for each entry into a window of the program.
        quint64 serial = 0;
        // The formats in the source's order: MIME types and the protocols' own names ("XdndDirectSave0").
        QStringList formats;
    };

    virtual ~IncomingDrags() = default;
    // The announcement of the other program's drag that is over a window of the program now; nothing while there is
    // none, and during a drag of the program's own, which the window system does not announce to it.
    virtual std::optional<Announcement> current() const = 0;
};
