#pragma once

#include "Platform/Analytics.h"
#include "Platform/Bookmarks.h"
#include "Platform/DragRequestGuard.h"
#include "Platform/DropFinishReports.h"
#include "Platform/FileChooser.h"
#include "Platform/FileManager.h"
#include "Platform/GlobalInput.h"
#include "Platform/GlobalShortcut.h"
#include "Platform/IncomingDrags.h"
#include "Platform/LoginItem.h"
#include "Platform/ScriptLauncher.h"
#include "Platform/Sound.h"
#include "Platform/TerminationRequests.h"
#include "Platform/Updater.h"
#include "Platform/UserNotifier.h"
#include "Platform/WindowHints.h"

#include <memory>

// The platform layers in use. The application installs the Linux implementations at start; tests install fakes.
// A member left empty means the layer is not available (callers then do nothing).
struct PlatformServices {
    std::shared_ptr<BookmarkProvider> bookmarks;
    std::shared_ptr<GlobalInputMonitor> globalInput;
    std::shared_ptr<GlobalShortcut> globalShortcut;
    std::shared_ptr<FileChooser> fileChooser;
    std::shared_ptr<FileManagerRevealer> fileManager;
    std::shared_ptr<SoundPlayer> sound;
    std::shared_ptr<Updater> updater;
    std::shared_ptr<AnalyticsClient> analytics;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<WindowHints> windowHints;
    std::shared_ptr<ScriptLauncher> scriptLauncher;
    std::shared_ptr<UserNotifier> notifier;
    std::shared_ptr<TerminationRequests> termination;
    std::shared_ptr<DragRequestGuards> dragRequestGuards;
    std::shared_ptr<DropFinishReports> dropFinishReports;
    std::shared_ptr<IncomingDrags> incomingDrags;
    // A Wayland compositor runs the desktop and the program sits on its XWayland: drags and keys reach the program
    // from X11 programs only, and the compositor may place the program's windows where it chooses.
    bool waylandSession = false;
};

// The program-wide set of platform layers (set once at start, read from the GUI thread and the workers).
PlatformServices& platform();
