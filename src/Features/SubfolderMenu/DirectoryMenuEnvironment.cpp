/*
 * Assembles the real surroundings of a menu. The time source keeps its default, each level gets
 * its own fetcher, and the pointer comes from the platform's global input or, without one, from
 * QCursor.
 */
#include "Features/SubfolderMenu/DirectoryMenuEnvironment.h"

#include "Platform/PlatformServices.h"

#include <QCursor>

DirectoryMenuEnvironment DirectoryMenuEnvironment::defaultEnvironment()
{
    DirectoryMenuEnvironment env;
    env.pointerPosition = [] {
        const auto& input = platform().globalInput;
        return input ? input->pointerPosition() : QCursor::pos();
    };
    env.makeProvider = [] { return std::make_shared<DirectoryFetcher>(); };
    env.modifiers = liveKeyboardModifiers;
    return env;
}
