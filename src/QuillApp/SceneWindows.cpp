/*
 * Opens the program's separate windows by id, with at most one of each at a time. A request,
 * direct or through the router, is checked against a fixed table; an existing window is brought
 * forward, otherwise one is built from its table row and the matching content. A closed window
 * deletes itself, its QPointer in m_windows turns null, and the next request builds a new one.
 */
#include "QuillApp/SceneWindows.h"

#include "Platform/DefaultsStore.h"
#include "Services/NetworkAccess.h"
#include "Services/TelegramService.h"
#include "Services/WindowRouter.h"
#include "Views/Feedback/SendSmileView.h"
#include "Views/Info/AboutView.h"
#include "Views/Info/UpdateInfoView.h"
#include "Views/Info/WelcomeView.h"
#include "Views/Settings/PreferencesView.h"
#include "Views/Shared/WindowPlacement.h"

#include <QVBoxLayout>

namespace {
struct WindowSpec {
    QString id;
    QString title;
    QSize size; // empty: sized by the content
};

const QList<WindowSpec>& specs()
{
    // Built on first use and never changed, so the pointers that specFor() returns stay valid.
    static const QList<WindowSpec> list{
        {WindowIds::about, QString(), QSize(600, 600)},
        {WindowIds::updateInfo, QString(), QSize(700, 500)},
        {WindowIds::welcomeInfo, QString(), QSize(700, 500)},
        {WindowIds::sendASmile, QStringLiteral("Send a smile"), QSize()},
        {WindowIds::settings, QStringLiteral("Settings"), QSize()},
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

SceneWindows::SceneWindows(QObject* parent) : QObject(parent)
{
    m_env.openUrl = systemUrlOpener();
    m_env.sendFeedback = [](const QString& text) {
        // Loads the configuration at each message, so the service does not work with values kept
        // from an earlier one.
        TelegramService(TelegramConfiguration::load(), sharedNetworkAccess()).sendMessage(text);
    };
    m_env.feedbackUnavailable = [] {
        QString problem;
        TelegramConfiguration::load(TelegramConfiguration::defaultFilePath(), &problem);
        return problem;
    };
}

SceneWindows::~SceneWindows()
{
    // The windows have no parent that would delete them. Those already closed read as null, for
    // which delete does nothing.
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        delete w.data();
}

void SceneWindows::registerWith(WindowRouter& router)
{
    for (const WindowSpec& s : specs()) {
        const QString id = s.id;
        // The router may keep this function longer than the object lives; the request then does
        // nothing.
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
    // The id must be in the table, as spec is used without a test; open() sees to that.
    const WindowSpec* spec = specFor(id);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(id);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->setWindowTitle(spec->title.isEmpty() ? QStringLiteral("Quillmarsh") : spec->title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content(id, window));
    // A default QSize is -1 by -1 and so not valid: "Send a smile" and "Settings" follow their
    // content, while the about window is fixed at 600 by 600.
    if (spec->size.isValid())
        window->setFixedSize(spec->size);
    else
        layout->setSizeConstraint(QLayout::SetFixedSize); // follows its content, never resized by hand
    // Every window opens whole on the screen, clear of the desktop's panels.
    centreOnPointerScreen(window);
    return window;
}

QWidget* SceneWindows::content(const QString& id, QWidget* window)
{
    const UrlOpener opener = m_env.openUrl ? linksOnly(m_env.openUrl) : systemUrlOpener();
    if (id == WindowIds::about)
        return new AboutView(opener);
    if (id == WindowIds::updateInfo)
        return new UpdateInfoView(opener);
    if (id == WindowIds::welcomeInfo)
        return new WelcomeView(opener);
    if (id == WindowIds::sendASmile) {
        SendSmileView::Environment env;
        env.send = m_env.sendFeedback;
        env.cannotSend = m_env.feedbackUnavailable;
        env.dismiss = [w = QPointer<QWidget>(window)] {
            if (w)
                w->close();
        };
        return new SendSmileView(std::move(env));
    }
    // Settings is the one id of the table not handled above. A new table row needs a branch of its
    // own before this point, or its window would show the preferences.
    AppearanceView::Environment appearance = AppearanceView::defaultEnvironment();
    // Copied when the window is built, so the opacity hooks must be set before that; replacing
    // them later does not affect a window already open.
    appearance.setControlPanelOpaque = m_env.setControlPanelOpaque;
    appearance.setActionPanelOpaque = m_env.setActionPanelOpaque;
    return new PreferencesView(sharedDefaults(), SettingsGeneralView::defaultEnvironment(), std::move(appearance));
}

bool SceneWindows::open(const QString& id)
{
    if (!specFor(id))
        return false;
    QWidget* w = window(id);
    // True on the first request and after a close; insert() then replaces the null entry left
    // under this id.
    if (!w) {
        w = create(id);
        m_windows.insert(id, w);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}
