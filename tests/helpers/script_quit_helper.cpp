// Stands in for the program in the script launcher's quit test: starts one program with the launcher the program
// uses, waits until READY_FILE exists (the script made it), then quits as the tray's Quit does and ends.
//   script_quit_helper READY_FILE PROGRAM [ARGUMENT...]
#include "Platform/Linux/QProcessScriptLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: script_quit_helper READY_FILE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const QString ready = QString::fromLocal8Bit(argv[1]);
    QStringList arguments;
    for (int i = 3; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QProcessScriptLauncher launcher;
    QString error;
    if (!launcher.launch(QString::fromLocal8Bit(argv[2]), arguments, &error)) {
        std::fprintf(stderr, "launch failed: %s\n", qPrintable(error));
        return 1;
    }
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&ready] {
        if (QFile::exists(ready))
            QCoreApplication::quit();
    });
    poll.start();
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}
