/*
 * Maps window identifiers to opener functions and routes in-process links to them. Links pass from
 * handleUrl() through openUrl() to open(), which runs the opener and then emits windowOpened().
 */
#include "Services/WindowRouter.h"

#include "Services/Logger.h"

#include <QDesktopServices>

WindowRouter& WindowRouter::shared()
{
    static WindowRouter* router = new WindowRouter;
    return *router;
}

void WindowRouter::registerWindow(const QString& id, std::function<void()> opener)
{
    m_openers.insert(id, std::move(opener));
}

bool WindowRouter::open(const QString& id)
{
    const auto it = m_openers.constFind(id);
    // An empty opener counts as unregistered, since calling an empty std::function throws.
    if (it == m_openers.cend() || !*it)
        return false;
    (*it)();
    Q_EMIT windowOpened(id);
    return true;
}

bool WindowRouter::openUrl(const QUrl& url)
{
    if (url.scheme().compare(scheme, Qt::CaseInsensitive) != 0)
        return false;
    // QUrl lower-cases the host: "myApp://updateInfo" arrives as "myapp://updateinfo".
    for (const QString& id : {WindowIds::updateInfo, WindowIds::welcomeInfo}) {
        // A link to a known window that is not registered yields false from open(), without the
        // log line below.
        if (url.host().compare(id, Qt::CaseInsensitive) == 0)
            return open(id);
    }
    Logger::log(QStringLiteral("No window takes the link ") + url.toString());
    return false;
}

void WindowRouter::installUrlHandler()
{
    // Qt calls the handler by this name, so handleUrl() must stay a slot and keep its name.
    QDesktopServices::setUrlHandler(scheme, this, "handleUrl");
}

void WindowRouter::removeUrlHandler()
{
    QDesktopServices::unsetUrlHandler(scheme);
}

void WindowRouter::handleUrl(const QUrl& url)
{
    openUrl(url);
}
