/*
 * Asks the user for a folder or a save location through Qt's file dialog. Each method sets up a
 * dialog, opens it and returns at once; the answer comes later through `done`, called from the
 * dialog's finished signal, with nullopt when the user cancels or nothing is selected.
 */
#include "Platform/QtFileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace {
QFileDialog* makeDialog(const QString& title)
{
    auto* dialog = new QFileDialog(nullptr, title);
    // The dialog has no parent to delete it, so closing it is what frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    return dialog;
}
} // namespace

void QtFileChooser::chooseFolder(const FolderChoice& choice, std::function<void(std::optional<QUrl>)> done)
{
    QFileDialog* dialog = makeDialog(choice.title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!choice.startDirectory.isEmpty())
        dialog->setDirectory(choice.startDirectory);
    if (!choice.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, choice.acceptLabel);
    // The dialog is also the connection's context, so the handler and the `done` it owns go away
    // with it.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) {
            done(std::nullopt);
            return;
        }
        // cleanPath() drops a trailing slash except at the root, so "/home/u" and "/home/u/" both
        // give "/home/u/", while "/" stays "/".
        QString path = QDir::cleanPath(files.first());
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        done(QUrl::fromLocalFile(path));
    });
    dialog->open();
}

void QtFileChooser::chooseSaveLocation(const QString& title, const QString& suggestedName,
                                       std::function<void(std::optional<QString>)> done)
{
    QFileDialog* dialog = makeDialog(title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(suggestedName);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            done(std::nullopt);
        else
            done(QDir::cleanPath(files.first()));
    });
    dialog->open();
}
