#include "Core/Interaction/RefusedDrags.h"

#include "Platform/PlatformServices.h"
#include "Services/Log.h"

#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <optional>
#include <utility>

QString refusedDragContents(const QStringList& formats)
{
    const auto offers = [&](const char* format) { return formats.contains(QLatin1String(format)); };
    const auto startsAnyWith = [&](const char* prefix) {
        return std::any_of(formats.begin(), formats.end(),
                           [&](const QString& f) { return f.startsWith(QLatin1String(prefix)); });
    };
    const bool webLink = offers("text/x-moz-url") || offers("_NETSCAPE_URL");
    // Browsers offer an image to be saved by direct save as well, next to its address and its HTML; an archive
    // manager's members come with neither.
    if (offers("XdndDirectSave0"))
        return webLink || offers("text/html") ? QStringLiteral("a web image")
                                              : QStringLiteral("archive members (direct save)");
    if (webLink)
        return startsAnyWith("image/") ? QStringLiteral("a web image") : QStringLiteral("a web link");
    if (offers("text/uri-list"))
        return QStringLiteral("addresses of no existing local file");
    if (startsAnyWith("image/"))
        return QStringLiteral("an image");
    if (startsAnyWith("text/") || offers("UTF8_STRING") || offers("STRING") || offers("TEXT"))
        return QStringLiteral("text");
    return QStringLiteral("data");
}

void logRefusedDrag(const QDropEvent* event, const DragOffer& drag)
{
    std::optional<IncomingDrags::Announcement> announced;
    if (!event->source() && platform().incomingDrags)
        announced = platform().incomingDrags->current();
    // The drag last told of: the announcement's count, and the data Qt hands over for it.
    static std::optional<std::pair<quint64, const void*>> lastTold;
    const std::pair<quint64, const void*> key{announced ? announced->serial : 0, drag.mime};
    if (std::exchange(lastTold, key) == key)
        return;
    const QStringList formats = announced ? announced->formats : drag.mime ? drag.mime->formats() : QStringList();
    QLOG(QStringLiteral("Refused a drag without local files: it carried %1 (%2).")
             .arg(refusedDragContents(formats), formats.join(QStringLiteral(", "))));
}
