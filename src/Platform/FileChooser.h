#pragma once

#include <QString>
#include <QStringList>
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

// How a save dialog opens: its title, a line that says what is saved, the name it proposes and the kinds of file it
// offers (name filters such as "Text files (*.txt)"; none: any file).
struct SaveChoice {
    QString title;
    QString message;
    QString suggestedName;
    QStringList nameFilters;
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
    // Chooses where to save a file; the answer is an absolute path.
    virtual void chooseSaveLocation(const SaveChoice& choice, std::function<void(std::optional<QString>)> done) = 0;
};
