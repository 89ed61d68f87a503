#pragma once

// A run on another user's home (root through `sudo -E`, or any run with another user's HOME) works in that user's
// settings folder, and leaves nothing else there. The settings folder is fixed from the environment as it was given
// (fixConfigHome()); then, in this process's environment, a HOME in another user's folders (FolderOwner) becomes the
// running user's own home from the user database, and XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME
// and XDG_RUNTIME_DIR in another user's folders are dropped (Qt already refuses such a runtime folder for itself). What
// Qt and the libraries it loads keep for themselves (the file dialog's history in QtProject.conf, the address files of
// a D-Bus session bus started on demand, a sound server's cookie, font and shader caches) and what programs started
// from the program keep then goes to the running user's own places. The X server is still reached with the authority
// file the given home holds, where none is named. Call first thing in main(), before the QApplication exists and before
// any thread starts.
void keepOwnFilesInOwnHome();
