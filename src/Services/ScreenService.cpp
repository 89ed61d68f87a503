/*
 * Holds the frame given by a caller-supplied source and announces screen changes to the rest of
 * the program. The watched Qt signals lead to screenParametersChanged(), which queues one
 * applyChange(); that reads the frame anew before posting the window reload. The static functions
 * stand apart from this state and work out frames from the screens present.
 */
#include "Services/ScreenService.h"

#include "Platform/NotificationCenter.h"
#include "Services/Logger.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

ScreenService& ScreenService::shared()
{
    static ScreenService* service = new ScreenService();
    return *service;
}

ScreenService::ScreenService(FrameSource frameSource, bool watchScreens, QObject* parent)
    : QObject(parent), m_frameSource(std::move(frameSource))
{
    m_screenFrame = m_frameSource();
    Logger::log(QStringLiteral("screen dimensions are ") + frameDescription(m_screenFrame));
    if (!watchScreens || !qGuiApp)
        return;
    // A screen added later needs its own geometry connections; the loop below covers only those
    // present now.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        screenParametersChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenService::screenParametersChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenService::screenParametersChanged);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

// Nothing has to be undone when a screen goes: Qt drops the connections of a destroyed sender.
void ScreenService::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenService::screenParametersChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenService::screenParametersChanged);
}

void ScreenService::screenParametersChanged()
{
    if (m_changePending)
        return;
    m_changePending = true;
    // The zero timer fires from the event loop, so several signals from one rearrangement end in a
    // single reload.
    QTimer::singleShot(0, this, &ScreenService::applyChange);
}

void ScreenService::applyChange()
{
    // Cleared first, so a change reported while the notice is being posted queues another round.
    m_changePending = false;
    m_screenFrame = m_frameSource();
    Logger::log(QStringLiteral("screen dimensions are ") + frameDescription(m_screenFrame));
    NotificationCenter::shared().post(Notifications::windowReload);
}

QRect ScreenService::primaryScreenFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect ScreenService::outerScreenFrame(const QList<QRect>& screens, Area area, const QPoint& pointer)
{
    // How far out a screen reaches on that side: the greater, the farther out.
    const auto reach = [area](const QRect& screen) {
        // On the left, a screen at x = -1920 reaches 1920 and one at 0 reaches 0; on the right, x
        // = 1440 with width 1920 reaches 3360.
        return area == Area::left ? -screen.x() : screen.x() + screen.width();
    };
    const QRect* chosen = nullptr;
    for (const QRect& screen : screens) {
        if (screen.isEmpty())
            continue;
        // Equal reach occurs with stacked screens: the one holding the pointer wins, else the
        // earlier in the list.
        if (!chosen || reach(screen) > reach(*chosen)
            || (reach(screen) == reach(*chosen) && screen.contains(pointer) && !chosen->contains(pointer)))
            chosen = &screen;
    }
    return chosen ? *chosen : QRect();
}

QRect ScreenService::outerScreenFrame(Area area, const QPoint& pointer)
{
    // The primary screen goes in first, so it wins a tie the pointer does not settle.
    QList<QRect> frames;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        frames.append(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            frames.append(screen->geometry());
    return outerScreenFrame(frames, area, pointer);
}

// A 1920 by 1080 frame at the origin reads "(0.0, 0.0, 1920.0, 1080.0)".
QString ScreenService::frameDescription(const QRect& frame)
{
    const auto n = [](int v) { return QString::number(v, 'f', 1); };
    return QStringLiteral("(%1, %2, %3, %4)").arg(n(frame.x()), n(frame.y()), n(frame.width()), n(frame.height()));
}
