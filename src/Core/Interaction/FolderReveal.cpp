/*
 * Asks the platform's file manager to show a folder; without a file manager service nothing is
 * shown.
 */
#include "Core/Interaction/FolderReveal.h"

#include "Platform/PlatformServices.h"
#include "Services/Sandbox.h"

void revealFolder(const QUrl& folder)
{
    Sandbox::shared().access(folder, [&folder](const SandboxAccessResult&) {
        if (const auto& fileManager = platform().fileManager)
            fileManager->showFolder(folder);
    });
}
