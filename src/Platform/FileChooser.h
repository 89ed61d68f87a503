#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// How a folder chooser opens: its title, the folder it starts in (empty: the chooser's own choice) and the text of
// its accept button (empty: the chooser's own).
struct FolderChoice {
    QString title;
    QString startDirectory;
    QString acceptLabel;
};

// Open and save dialogs, never blocking the caller: the answer arrives through the callback (nullopt = cancelled).
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Chooses one folder; the URL ends with "/".
    virtual void chooseFolder(const FolderChoice& choice, std::function<void(std::optional<QUrl>)> done) = 0;
    void chooseFolder(const QString& title, std::function<void(std::optional<QUrl>)> done)
    {
        chooseFolder(FolderChoice{title, {}, {}}, std::move(done));
    }
    // Chooses where to save a file, proposing `suggestedName`; the answer is an absolute path.
    virtual void chooseSaveLocation(const QString& title, const QString& suggestedName,
                                    std::function<void(std::optional<QString>)> done) = 0;
};
