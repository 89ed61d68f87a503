// Stands in for the program in the home tests: starts as the program does, opens the file chooser's save dialog (as
// "Export Logs" does) and cancels it, then ends once the dialog is gone.
//   own_home_helper
#include "Platform/Linux/QtFileChooser.h"
#include "Platform/OwnHome.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

int main(int argc, char** argv)
{
    keepOwnFilesInOwnHome();
    QApplication app(argc, argv);
    QtFileChooser chooser;
    chooser.chooseSaveLocation(SaveChoice{QStringLiteral("Save Logs"),
                                          QStringLiteral("Choose a location."),
                                          QStringLiteral("quillmarsh_logs.txt"),
                                          {}},
                               [](const std::optional<QString>&) {});
    QTimer::singleShot(0, &app, [&app] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                QObject::connect(dialog, &QObject::destroyed, &app, &QCoreApplication::quit);
                dialog->reject();
                return;
            }
        }
        QCoreApplication::exit(1);
    });
    return QApplication::exec();
}
