#pragma once

#include <QList>
#include <QUrl>
#include <Qt>

#include <functional>

class QMimeData;

// The keyboard modifiers as they are right now. A drag's timer ticks carry no event, and the modifiers Qt last saw
// are stale while another program holds the keyboard, so drop targets ask the window system each time.
using ModifierReader = std::function<Qt::KeyboardModifiers()>;
Qt::KeyboardModifiers liveKeyboardModifiers();

// What a drop hands to a tile: the dragged files and whether Alt was held when it was made.
struct DropPayload {
    // Local, absolute file URLs of things that exist, in drag order, without a trailing "/".
    QList<QUrl> urls;
    bool altHeld = false;

    // Reads the drag's file URLs and the live Alt state.
    static DropPayload read(const QMimeData* mime, const ModifierReader& modifiers = liveKeyboardModifiers);
};

// The drag's URLs that name existing local files or folders by an absolute path, in order; anything else (other
// schemes, relative paths, vanished files) is dropped. A trailing "/" is removed.
QList<QUrl> localFileUrls(const QMimeData* mime);
// Of those, the ones that are folders, each with a trailing "/".
QList<QUrl> localDirectoryUrls(const QMimeData* mime);
// Whether the drag offers at least one URL that localFileUrls() keeps.
bool offersLocalFiles(const QMimeData* mime);
