#include "Platform/DefaultsStore.h"
#include "Platform/DisplayCheck.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/LogStore.h"
#include "Platform/OwnHome.h"
#include "Platform/PlatformServices.h"
#include "Platform/SingleInstance.h"
#include "QuillApp/CommandLine.h"
#include "QuillApp/QuillApplication.h"
#include "Views/Shared/Resources.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    // --help, --version and a mistyped option are answered before the display or a running copy is reached.
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    // A run as root on a user's home (sudo -E) works in the user's settings folder and keeps its own files at home.
    keepOwnFilesInOwnHome();
    const QString problem = prepareDisplay(displayChoice(commandLineArguments(argc, argv)));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    LogStore::installQtMessageHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    QApplication::setOrganizationDomain(QStringLiteral("hollowreed.com"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A second copy on the same settings folder would overwrite the first one's stored sets: it asks the first to show
    // its panel and ends.
    SingleInstance instance(SingleInstance::defaultLockPath(), SingleInstance::defaultSocketPath());
    switch (instance.claim()) {
    case SingleInstance::Role::Primary:
        break;
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Refused:
        std::fprintf(stderr, "%s\n", qPrintable(instance.refusal()));
        return 1;
    }
    // The settings are written only while this copy holds their folder (it may be removed, replaced or appear later).
    if (const std::shared_ptr<SettingsFolderLock> lock = instance.folderLock())
        guardSettingsFolder([lock] { return lock->keepForWriting(); });

    initQuillResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillmarsh.svg")));
    installLinuxPlatform();

    QuillApplication quill;
    QObject::connect(&instance, &SingleInstance::activationRequested, &quill, &QuillApplication::showControlPanel);
    quill.start();
    const int status = app.exec();
    // Everything is saved by now. A lock file made with O_EXCL (where the file system keeps no locks) does not go with
    // the process as a kernel lock does: it is removed here.
    if (const std::shared_ptr<SettingsFolderLock> lock = instance.folderLock())
        lock->release();
    return status;
}
