#include "Views/Shared/WindowFrameAutosave.h"

#include "Platform/DefaultsStore.h"
#include "Views/Shared/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

WindowFrameAutosave::WindowFrameAutosave(QWidget* window, QString frameName, DefaultsStore& store)
    : QObject(window), m_window(window), m_frameName(std::move(frameName)), m_store(store), m_rest(new QTimer(this))
{
    // A live move or resize has no end notice here: a frame that stays still this long has come to rest.
    m_rest->setSingleShot(true);
    m_rest->setInterval(restMs);
    connect(m_rest, &QTimer::timeout, this, &WindowFrameAutosave::save);
    // Quitting (the tray's Quit, or a termination signal) writes what is still pending.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &WindowFrameAutosave::flush);
    window->installEventFilter(this);
}

WindowFrameAutosave::~WindowFrameAutosave() = default;

std::optional<QRect> WindowFrameAutosave::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

QString WindowFrameAutosave::format(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> WindowFrameAutosave::savedFrame() const
{
    const std::optional<QString> text = m_store.stringValue(m_frameName);
    return text ? parse(*text) : std::nullopt;
}

bool WindowFrameAutosave::restore()
{
    const std::optional<QRect> frame = savedFrame();
    if (!frame)
        return false;
    m_restoring = true;
    m_window->resize(frame->size());
    // A frame stored on a screen that is gone, or on a larger one or at a smaller scale, comes back whole onto a screen
    // that is there, at the size the window took (never below its content's).
    m_window->move(frameOnScreens(QRect(frame->topLeft(), m_window->size()), availableScreenAreas()).topLeft());
    m_restoring = false;
    return true;
}

void WindowFrameAutosave::save()
{
    m_rest->stop();
    m_store.setValue(m_frameName, format(QRect(m_window->pos(), m_window->size())));
}

bool WindowFrameAutosave::hasPendingSave() const
{
    return m_rest->isActive();
}

void WindowFrameAutosave::flush()
{
    if (hasPendingSave())
        save();
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && !m_restoring) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (m_window->isVisible())
                m_rest->start();
            break;
        case QEvent::Hide:
            flush();
            break;
        case QEvent::Close:
            save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
