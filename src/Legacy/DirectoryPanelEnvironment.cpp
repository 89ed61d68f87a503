/*
 * Fills an environment with the running program's own sources: the real file system, the screen
 * service, the system cursor and the live keyboard; the clock keeps its default.
 */
#include "Legacy/DirectoryPanelEnvironment.h"

#include "Root/AppState.h"
#include "Services/ScreenService.h"

#include <QCursor>

DirectoryPanelEnvironment DirectoryPanelEnvironment::defaultEnvironment(AppState* appState)
{
    DirectoryPanelEnvironment env;
    env.appState = appState;
    env.fileSystem = &realListingFileSystem();
    env.firstScreenWidth = [] { return ScreenService::shared().screenFrame().width(); };
    env.pointer = [] { return QPointF(QCursor::pos()); };
    env.modifiers = liveKeyboardModifiers;
    return env;
}
