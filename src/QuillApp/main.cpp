#include "Platform/DisplayCheck.h"
#include "Platform/LogStore.h"
#include "QuillApp/QuillApplication.h"
#include "Resources.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    const QString problem = prepareDisplay();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    LogStore::installQtMessageHandler();
    QApplication app(argc, argv);
    initQuillResources();
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    QApplication::setOrganizationDomain(QStringLiteral("hollowreed.com"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillmarsh.svg")));

    QuillApplication quill;
    quill.start();
    return app.exec();
}
