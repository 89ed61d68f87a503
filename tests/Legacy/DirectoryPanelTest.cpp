// The earlier directory panels: their frame, their rows, the cascade they open and the drops they take.
#include "Legacy/DirectoryPanel.h"
#include "Legacy/DirectoryPanelRow.h"
#include "Legacy/LegacyFixture.h"
#include "Legacy/SFSymbolView.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>

namespace {

// Panels here hang from a fixed anchor at (100, 200), 44 by 44, and are driven without being
// shown. Each test builds its own folder tree under "fav" first.
class DirectoryPanelTest : public LegacyTest {
protected:
    // Rows and geometry are ready as soon as the constructor returns, so create the folders before
    // calling this.
    std::unique_ptr<DirectoryPanel> panel(const QUrl& url)
    {
        return std::make_unique<DirectoryPanel>(record, url, QRectF(100, 200, 44, 44), env);
    }
    // Matches the label text exactly, including case, and gives nullptr when no row has it.
    // Callers dereference the result at once, so the folder has to exist before the panel is
    // built.
    static DirectoryPanelListItemFull* row(DirectoryPanel& p, const QString& name)
    {
        for (DirectoryPanelListItemFull* r : p.rows())
            if (r->nameLabel()->text() == name)
                return r;
        return nullptr;
    }
};

TEST_F(DirectoryPanelTest, FrameBesideTheAnchor)
{
    struct Case {
        const char* what;
        QRectF anchor;
        qsizetype rows;
        QRect expected; // y down: from 30 above the anchor's top, 30 per row plus 30
    };
    // The panel's left edge is the anchor's right edge, 100 + 44 = 144, and its height for twelve
    // rows is 12 * 30 + 30 = 390. An anchor ending at 1620 leaves 1620 + 300 = 1920, which still
    // fits. One ending at 1621 would reach 1921, so the panel goes left of the anchor instead, at
    // 1577 - 300 = 1277. The top is not clamped: an anchor at y 0 gives -30.
    const QList<Case> cases = {
        {"twelve rows, to the right", {100, 200, 44, 44}, 12, {144, 170, 300, 390}},
        {"no rows", {100, 200, 44, 44}, 0, {144, 170, 300, 30}},
        {"ends exactly at the screen's edge", {1576, 500, 44, 30}, 1, {1620, 470, 300, 60}},
        {"one point more flips to the left", {1577, 500, 44, 30}, 1, {1277, 470, 300, 60}},
        {"far right", {1800, 0, 300, 30}, 3, {1500, -30, 300, 120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectoryPanel::frameFor(c.anchor, c.rows, 1920), c.expected) << c.what;
}

TEST_F(DirectoryPanelTest, ListsItsFolderIntoRows)
{
    // "inner" gives Beta a subfolder and therefore a chevron; alpha has none. The differing case
    // shows that names are sorted without regard to it, since plain byte order would put "Beta"
    // first.
    folder("fav/Beta/inner");
    folder("fav/alpha");
    auto p = panel(record->url());
    // Two rows make 2 * 30 + 30 = 90.
    EXPECT_EQ(p->geometry(), QRect(144, 170, 300, 90));
    ASSERT_EQ(p->rows().size(), 2);
    EXPECT_EQ(p->rows()[0]->nameLabel()->text(), "alpha");
    EXPECT_EQ(p->rows()[0]->chevronLabel(), nullptr);
    ASSERT_NE(p->rows()[1]->chevronLabel(), nullptr);
    EXPECT_EQ(p->rows()[1]->chevronLabel()->symbolName(), "chevron.right");
    EXPECT_EQ(p->rows()[1]->size(), QSize(300, 30));
    EXPECT_TRUE(CapturingSink::shared().take().contains("calculatePanelHeight for 2 items"));

    // "gone" is not created, so the listing fails. The panel is still built, with no rows and just
    // the 30 points that any panel adds to its rows.
    auto unreadable = panel(folder("fav").resolved(QUrl("gone/")));
    EXPECT_TRUE(unreadable->rows().isEmpty());
    EXPECT_EQ(unreadable->height(), 30);
}

TEST_F(DirectoryPanelTest, PointingAtRowsReplacesOrKeepsTheNextPanel)
{
    folder("fav/A/a1");
    folder("fav/B/b1");
    folder("fav/C");
    auto p = panel(record->url());
    row(*p, "A")->controller()->pointerEntered();
    DirectoryPanel* first = p->subPanel();
    ASSERT_NE(first, nullptr);
    // folder() returns its URL with a trailing slash, and the panel's URL has to carry the same
    // slash to compare equal.
    EXPECT_EQ(first->url(), folder("fav/A"));
    EXPECT_TRUE(first->isVisible());

    // B has a subfolder too, so entering its row swaps the open panel for a new one rather than
    // adding a second beside it.
    row(*p, "B")->controller()->pointerEntered();
    DirectoryPanel* second = p->subPanel();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->url(), folder("fav/B"));

    row(*p, "C")->controller()->pointerEntered(); // no subfolders: the open panel stays
    EXPECT_EQ(p->subPanel(), second);
    row(*p, "B")->controller()->pointerEntered(); // the row whose panel is open keeps it
    EXPECT_EQ(p->subPanel(), second);

    // Closing a panel closes everything below it.
    p->closePanel();
    EXPECT_FALSE(second->isVisible());
}

TEST_F(DirectoryPanelTest, DragRestingOnARowOpensAfterPointFourSecondsCountedFromEachEntry)
{
    folder("fav/A/a1");
    folder("fav/Plain");
    auto p = panel(record->url());
    DirectoryPanelRowController* a = row(*p, "A")->controller();

    // The first visit lasts from 0 to 0.3 and must not count towards the second, which starts at
    // 0.5. At 0.85 the drag has rested 0.35 since that entry, so nothing opens, although both
    // visits together exceed 0.4. At 0.9 exactly 0.4 has passed and the panel opens, so the limit
    // itself counts.
    a->dragEntered(true);
    clock.now = 0.3;
    a->dragUpdated(true);
    a->dragExited();
    clock.now = 0.5;
    a->dragEntered(true);
    clock.now = 0.85;
    a->dragUpdated(true);
    EXPECT_EQ(p->subPanel(), nullptr);
    clock.now = 0.9;
    a->dragUpdated(true);
    ASSERT_NE(p->subPanel(), nullptr);
    EXPECT_EQ(p->subPanel()->url(), folder("fav/A"));

    // A row without subfolders has nothing to open, so entering it does not even start the clock.
    DirectoryPanelRowController* plain = row(*p, "Plain")->controller();
    plain->dragEntered(true);
    EXPECT_FALSE(plain->dragClock().isRunning());
}

TEST_F(DirectoryPanelTest, DropOnARowMovesOrCopiesByTheRuleWhenItsBookmarkGivesAccess)
{
    // Without this bookmark the row would refuse the drops below.
    Sandbox::shared().storeBookmark(record->url());
    folder("fav/Sub");
    auto p = panel(record->url());
    DirectoryPanelRowController* sub = row(*p, "Sub")->controller();
    struct Case {
        SettingDefaultAction setting;
        bool alt;
        bool sourceRemains;
    };
    // Alt inverts the stored action: move with Alt copies and leaves the source, copy with Alt
    // moves and removes it.
    const QList<Case> cases = {{SettingDefaultAction::move, false, false},
                               {SettingDefaultAction::move, true, true},
                               {SettingDefaultAction::copy, false, true},
                               {SettingDefaultAction::copy, true, false}};
    int n = 0;
    for (const Case& c : cases) {
        Settings::defaultAction.write(c.setting);
        // The environment reads this field through a lambda on each call, so changing it reaches
        // the panel that is already built.
        modifiers = c.alt ? Qt::AltModifier : Qt::NoModifier;
        // A fresh name per case keeps a file left in Sub by an earlier case from colliding with
        // the next drop or satisfying its check.
        const QString name = QStringLiteral("f%1.txt").arg(n++);
        const QUrl source = file(name);
        // What the row offers while the drag is over it is what the drop does.
        const DragOperation offered = sub->dragEntered(true);
        EXPECT_EQ(offered == DragOperation::copy, c.sourceRemains);
        posted.clear();
        // The mime data is a temporary that dies at the end of this statement, so the row has to
        // take the URLs out during the call.
        EXPECT_TRUE(sub->dropped({mime({source}).get()}));
        // The drop returns before the file has necessarily arrived; checking the disk without
        // waiting would race with the transfer.
        ASSERT_TRUE(transfersFinished());
        EXPECT_TRUE(QFile::exists(path("fav/Sub/" + name)));
        EXPECT_EQ(QFile::exists(source.toLocalFile()), c.sourceRemains);
        EXPECT_EQ(posted, QStringList{"panel.close"});
        // Appended, keyed by the folder record.
        EXPECT_EQ(state.transferJobs()->transferWorkers().size(), n);
        // The source recorded for the job is the id of the panel's record, which stands for "fav",
        // and not anything derived from the Sub row that took the drop.
        EXPECT_EQ(
            state.transferJobs()->transferWorkerSources().value(state.transferJobs()->transferWorkers().last()->id()),
            record->id());
    }
    EXPECT_TRUE(CapturingSink::shared().take().contains("DirectoryPanelListItemSub: performDragOperation Sub"));
}

TEST_F(DirectoryPanelTest, WithoutAccessADropHandsNothingOverAndAClickStillReveals)
{
    folder("fav/Sub");
    auto p = panel(record->url());
    DirectoryPanelRowController* sub = row(*p, "Sub")->controller();
    // No bookmark is stored in this test, so the drop is refused before a worker is added or a
    // notification posted.
    EXPECT_FALSE(sub->dropped({mime({file("f.txt")}).get()}));
    EXPECT_TRUE(state.transferJobs()->transferWorkers().isEmpty());
    EXPECT_TRUE(posted.isEmpty());

    // Revealing the folder needs no bookmark. A click posts the notification for closing the
    // children, where a drop posts "panel.close".
    sub->pressed();
    EXPECT_EQ(fakes.fileManager->shown, QList<QUrl>{folder("fav/Sub")});
    EXPECT_EQ(posted, QStringList{"panel.close.children"});
    EXPECT_DOUBLE_EQ(sub->highlight(), DirectoryPanelRowController::pressHighlight);
    // Releasing falls back to the hover level rather than to no highlight.
    sub->released();
    EXPECT_DOUBLE_EQ(sub->highlight(), DirectoryPanelRowController::hoverHighlight);
}

TEST_F(DirectoryPanelTest, TheRowTellsTheSourceCopyAndAcceptsOnlyWhatItHandedOver)
{
    folder("fav/Sub");
    auto p = panel(record->url());
    DirectoryPanelListItemFull* sub = row(*p, "Sub");
    Settings::defaultAction.write(SettingDefaultAction::move);
    // Drag events keep a bare pointer to their mime data, so both objects are held here for the
    // whole loop.
    const auto files = mime({file("f.txt")});
    const auto remote = mime({QUrl("https://example.org/f.txt")});
    struct Case {
        const char* what;
        const QMimeData* data;
        bool bookmark;
        bool enterAccepted;
        bool dropAccepted;
    };
    // The order matters: a stored bookmark stays for the later cases, so the one without must come
    // first. It also shows that entering checks for local files alone, while access is decided at
    // the drop.
    const QList<Case> cases = {
        {"no bookmark", files.get(), false, true, false},
        {"no local files", remote.get(), true, false, false},
        {"handed over", files.get(), true, true, true},
    };
    for (const Case& c : cases) {
        if (c.bookmark)
            Sandbox::shared().storeBookmark(record->url());
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &enter);
        EXPECT_EQ(enter.isAccepted(), c.enterAccepted) << c.what;
        if (c.enterAccepted) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << c.what; // the move is carried out by the transfer
        }
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &drop);
        EXPECT_EQ(drop.isAccepted(), c.dropAccepted) << c.what;
        if (c.dropAccepted) {
            // Reporting a move would invite the drag's source to delete the file itself while the
            // transfer is still working on it.
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << c.what;
        }
    }
    ASSERT_TRUE(transfersFinished());
    EXPECT_TRUE(QFile::exists(path("fav/Sub/f.txt")));
    // The refused drop of the first case left f.txt in place, so the last case still had it to
    // move.
    EXPECT_FALSE(QFile::exists(path("f.txt"))); // moved
}

} // namespace
