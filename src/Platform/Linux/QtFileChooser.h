#pragma once

#include "Platform/FileChooser.h"

// Open and save dialogs as non-blocking QFileDialogs: the caller returns at once and the answer arrives when the
// dialog closes. The save dialog is Qt's own, which shows the choice's message above the folder view.
class QtFileChooser : public FileChooser {
public:
    using FileChooser::chooseFolder;
    void chooseFolder(const FolderChoice& choice, std::function<void(std::optional<QUrl>)> done) override;
    void chooseSaveLocation(const SaveChoice& choice, std::function<void(std::optional<QString>)> done) override;
};
