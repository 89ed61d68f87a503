#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Open and save dialogs, never blocking the caller: the answer arrives through the callback (nullopt = cancelled).
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Chooses one folder; the URL ends with "/".
    virtual void chooseFolder(const QString& title, std::function<void(std::optional<QUrl>)> done) = 0;
    // Chooses where to save a file, proposing `suggestedName`; the answer is an absolute path.
    virtual void chooseSaveLocation(const QString& title, const QString& suggestedName,
                                    std::function<void(std::optional<QString>)> done) = 0;
};
