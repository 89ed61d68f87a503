#include "QuillApp/SceneWindows.h"

#include "Services/WindowRouter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {
struct WindowSpec {
    QString id;
    QString title;
    QSize size;     // empty: sized by the content
    bool centered;
};

const QList<WindowSpec>& specs()
{
    static const QList<WindowSpec> list{
        {WindowIds::about, QString(), QSize(600, 600), false},
        {WindowIds::updateInfo, QString(), QSize(700, 500), false},
        {WindowIds::welcomeInfo, QString(), QSize(700, 500), false},
        {WindowIds::sendASmile, QStringLiteral("Send a smile"), QSize(), true},
        {WindowIds::settings, QStringLiteral("Settings"), QSize(), false},
    };
    return list;
}

const WindowSpec* specFor(const QString& id)
{
    for (const WindowSpec& s : specs()) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}
} // namespace

SceneWindows::SceneWindows(QObject* parent) : QObject(parent) {}

SceneWindows::~SceneWindows()
{
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        delete w.data();
}

void SceneWindows::registerWith(WindowRouter& router)
{
    for (const WindowSpec& s : specs()) {
        const QString id = s.id;
        router.registerWindow(id, [self = QPointer<SceneWindows>(this), id] {
            if (self)
                self->open(id);
        });
    }
}

QWidget* SceneWindows::window(const QString& id) const
{
    return m_windows.value(id).data();
}

QWidget* SceneWindows::create(const QString& id)
{
    const WindowSpec* spec = specFor(id);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(id);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(spec->title.isEmpty() ? QStringLiteral("Quillmarsh") : spec->title);
    // The window's contents come with the settings and information screens.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spec->size.isValid())
        window->setFixedSize(spec->size);
    else
        window->resize(window->sizeHint().expandedTo(QSize(480, 320)));
    if (spec->centered) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    return window;
}

bool SceneWindows::open(const QString& id)
{
    if (!specFor(id))
        return false;
    QWidget* w = window(id);
    if (!w) {
        w = create(id);
        m_windows.insert(id, w);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}
