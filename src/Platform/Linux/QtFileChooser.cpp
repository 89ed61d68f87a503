/*
 * Each chooser builds a fresh dialog with makeDialog(), sets it up from the choice, connects its
 * finished() signal and opens it, so `done` receives the answer after the chooser has returned.
 * The lambdas read the selection from the dialog itself, which still exists while finished() is
 * delivered. A cancelled dialog and an empty selection both answer with nullopt.
 */
#include "Platform/Linux/QtFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <vector>

namespace {
QFileDialog* makeDialog(const QString& title)
{
    // The dialog has no parent to delete it, so WA_DeleteOnClose is what frees it once it closes.
    auto* dialog = new QFileDialog(nullptr, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    return dialog;
}
// Puts `message` in a row of its own above the dialog's contents (the dialog's layout is a grid: every item moves
// one row down).
void addMessage(QFileDialog* dialog, const QString& message)
{
    // Without a grid layout the message is left out and the dialog stays as it was.
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    if (!grid)
        return;
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    // Runs from the last item down, because takeAt() shifts the indices of the items after the one
    // taken. The position has to be read before the item leaves the grid.
    for (int i = grid->count() - 1; i >= 0; --i) {
        Placed p{nullptr, 0, 0, 0, 0};
        grid->getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(i);
        placed.push_back(p);
    }
    const int columns = std::max(1, grid->columnCount());
    auto* label = new QLabel(message, dialog);
    label->setObjectName(QStringLiteral("message"));
    // Plain text shows characters such as < and & as they are instead of reading them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, columns);
    // takeAt() gave up ownership of the items and addItem() returns it to the grid. An item from
    // row 0 lands in row 1, which leaves row 0 to the label.
    for (const Placed& p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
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
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) {
            done(std::nullopt);
            return;
        }
        QString path = QDir::cleanPath(files.first());
        // cleanPath() drops a trailing slash, so "/home/docs/" becomes "/home/docs" and gets its
        // slash back here, while the root "/" keeps its single one. Relative URLs resolved against
        // the result then stay inside the folder.
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        done(QUrl::fromLocalFile(path));
    });
    dialog->open();
}

void QtFileChooser::chooseSaveLocation(const SaveChoice& choice, std::function<void(std::optional<QString>)> done)
{
    QFileDialog* dialog = makeDialog(choice.title);
    // addMessage() works on the widget layout of Qt's own dialog, so this has to be set before the
    // message is added.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!choice.nameFilters.isEmpty())
        dialog->setNameFilters(choice.nameFilters);
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(choice.suggestedName);
    if (!choice.message.isEmpty())
        addMessage(dialog, choice.message);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            done(std::nullopt);
        else
            done(QDir::cleanPath(files.first()));
    });
    dialog->open();
}
