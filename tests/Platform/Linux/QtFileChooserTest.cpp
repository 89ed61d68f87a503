/*
 * Works the file dialogs as a user would: each test asks the chooser for a location, picks the
 * open dialog out of the application's windows, accepts or rejects it, and waits for the callback.
 * The request returns while the dialog is still open, so the dialog has to be found and closed
 * before an answer can be expected.
 */
#include "Platform/Linux/QtFileChooser.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Waits for a visible file dialog and returns it, or nullptr if none shows in time, so callers
// assert on the result before using it.
QFileDialog* openDialog()
{
    QFileDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A dialog that was closed but not yet deleted is still in this list; the visibility
            // test keeps a second request from picking up the first one's dialog.
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                found = d;
        }
        return found != nullptr;
    });
    return found;
}
} // namespace

TEST(QtFileChooser, SaveReturnsAtOnceAndAnswersWhenTheDialogCloses)
{
    QTemporaryDir dir;
    QtFileChooser chooser;
    // The outer optional says whether the callback has run, the inner one whether a path was
    // chosen: a cancelled dialog leaves the outer set and the inner empty.
    std::optional<std::optional<QString>> answer;
    chooser.chooseSaveLocation(SaveChoice{QStringLiteral("Save Logs"),
                                          QStringLiteral("Choose a location to save your app logs."),
                                          QStringLiteral("quillmarsh_logs_x.txt"),
                                          {QStringLiteral("Text files (*.txt)")}},
                               [&](std::optional<QString> path) { answer = path; });
    EXPECT_FALSE(answer.has_value());
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Logs"));
    // The message shows above the folder view; only text files are offered.
    const auto* message = dialog->findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Choose a location to save your app logs."));
    const auto* view = dialog->findChild<QWidget*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    // Both corners are mapped to the dialog's coordinates, as the two widgets may have different
    // parents; the smaller y is the higher one.
    EXPECT_LT(message->mapTo(dialog, QPoint(0, 0)).y(), view->mapTo(dialog, QPoint(0, 0)).y());
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Text files (*.txt)")});
    dialog->setDirectory(dir.path());
    dialog->selectFile(dir.filePath(QStringLiteral("chosen.txt")));
    // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
    // through the base still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept(); // as the dialog's own button does
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, dir.filePath(QStringLiteral("chosen.txt")));

    // Without this the next wait would end at once on the first answer.
    answer.reset();
    chooser.chooseSaveLocation(SaveChoice{QStringLiteral("Save Logs"), {}, QStringLiteral("b.txt"), {}},
                               [&](std::optional<QString> path) { answer = path; });
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Cancelling must still call back, with an empty path, so that the caller is not left waiting.
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
}

TEST(QtFileChooser, FoldersStartWhereAskedUnderTheGivenButtonAndEndWithASlash)
{
    QTemporaryDir dir;
    QtFileChooser chooser;
    std::optional<std::optional<QUrl>> answer;
    chooser.chooseFolder(FolderChoice{QStringLiteral("Choose"), dir.path(), QStringLiteral("Select")},
                         [&](std::optional<QUrl> url) { answer = url; });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Select"));
    dialog->selectFile(dir.path());
    static_cast<QDialog*>(dialog)->accept(); // as the dialog's own button does
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
}
