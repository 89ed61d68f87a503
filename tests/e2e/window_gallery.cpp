// Opens one of the program's on-demand windows on the current display, for screenshots of its layout:
//   window_gallery WINDOW_ID [TAB_INDEX] [--dark|--light] [--sent|--no-chat]
// WINDOW_ID is "settings", "about", "updateInfo", "welcomeInfo" or "sendASmile"; TAB_INDEX picks the tab of its
// first tab widget; --sent shows the feedback window's thank-you view (nothing is sent anywhere), --no-chat the form
// as it is where no chat is set up.
#include "QuillApp/SceneWindows.h"
#include "Views/Feedback/SendSmileView.h"
#include "Views/Shared/ColorScheme.h"
#include "Views/Shared/Resources.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    initQuillResources();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return 2;
    if (args.contains(QStringLiteral("--dark")))
        ColorScheme::apply(SettingCustomColorScheme::dark);
    else if (args.contains(QStringLiteral("--light")))
        ColorScheme::apply(SettingCustomColorScheme::light);

    SceneWindows windows;
    windows.environment().sendFeedback = [](const QString&) {};
    if (!args.contains(QStringLiteral("--no-chat")))
        windows.environment().feedbackUnavailable = [] { return QString(); };
    windows.environment().openUrl = [](const QUrl&) {};
    if (!windows.open(args.first()))
        return 2;
    QWidget* window = windows.window(args.first());
    bool tabOk = false;
    const int tab = args.value(1).toInt(&tabOk);
    if (tabOk) {
        if (auto* tabs = window->findChild<QTabWidget*>())
            tabs->setCurrentIndex(tab);
    }
    if (args.contains(QStringLiteral("--sent"))) {
        if (auto* smile = window->findChild<SendSmileView*>())
            smile->send();
    }
    // Near the top-left corner, so a whole-screen shot shows it.
    window->move(40, 40);
    return app.exec();
}
