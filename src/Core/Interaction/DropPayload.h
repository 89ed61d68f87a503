#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <Qt>

#include <functional>

class QDropEvent;
class QMimeData;

// The keyboard modifiers as they are right now. A drag's timer ticks carry no event, and the modifiers Qt last saw
// are stale while another program holds the keyboard, so drop targets ask the window system each time.
using ModifierReader = std::function<Qt::KeyboardModifiers()>;
Qt::KeyboardModifiers liveKeyboardModifiers();

// A drag as a drop target of ours receives it: its data, whether files may be read from it at all, and whether its
// source allows a move.
struct DragOffer {
    const QMimeData* mime = nullptr;
    // False for another program's drag that did not announce "text/uri-list": Qt presents the link of a browser's
    // drag ("text/x-moz-url") as URLs as well, and a link is no dropped file.
    bool announcesFiles = true;
    // Whether the source allows a move; what a source allows only to be copied is copied.
    bool moveAllowed = true;

    // Reads one event of a drag over a window of ours. What another program announced counts for its drags only: a
    // drag of this program's own is never announced to it, and its data says what it carries.
    static DragOffer of(const QDropEvent* event);
};

// What a drop hands to a tile: the dragged files, whether Alt was held when it was made and whether the source
// allows a move. A drop is made when the mouse button goes up: the modifiers held at that moment decide, as the
// desktop's input watcher saw them (the drop reaches the program later, when a key let go with the button may be up
// already); without a watcher, or where it does not see every button (a Wayland session), the modifiers at the drop.
struct DropPayload {
    // The absolute paths of the existing local files and folders the drag's URLs name, in drag order, without a
    // trailing "/" (localFilePaths()): what the jobs take.
    QStringList paths;
    bool altHeld = false;
    bool moveAllowed = true;

    // The paths as file URLs, as the shelves and the scripts take them.
    QList<QUrl> urls() const;

    // Reads the drag's file URLs, what its source allows and Alt as held when the button went up, else as `modifiers`
    // give it now.
    static DropPayload read(const DragOffer& drag, const ModifierReader& modifiers = liveKeyboardModifiers);
};

// The absolute path, without a trailing "/", of the existing local file or folder a URL names, read from the URL's
// bytes (a name that is not UTF-8, "caf%E9", names that very file); empty for anything else: another scheme, a file
// URL naming a host, a relative path, something vanished. Drops and pastes read their files with it.
QString existingLocalPath(const QUrl& url);
// existingLocalPath() of each of `urls`, in order, those that name none left out.
QStringList existingLocalPaths(const QList<QUrl>& urls);

// The paths of the existing local files and folders the drag's URLs name (existingLocalPaths()). None when the drag
// announced no file list.
QStringList localFilePaths(const DragOffer& drag);
// The same as file URLs.
QList<QUrl> localFileUrls(const DragOffer& drag);
// The file URLs of local paths.
QList<QUrl> localFileUrls(const QStringList& paths);
// Of those, the ones that are folders, each with a trailing "/".
QList<QUrl> localDirectoryUrls(const DragOffer& drag);
// Whether the drag offers at least one URL that localFileUrls() keeps.
bool offersLocalFiles(const DragOffer& drag);
