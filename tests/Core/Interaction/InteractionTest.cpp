/*
 * Tests the rules that decide what a drag or hover leads to: copy or move, which dragged items
 * count as local files, when a hover delay is over, where a rectangle ends and how a folder is
 * revealed. Most tests run a table of cases through one function, with a message that names the
 * failing case. Where the result depends on the system, a scoped fake platform stands in, and the
 * test sets its state before the call. The order of steps matters there, since the fakes are read
 * at the time of each call.
 */
#include "Core/Interaction/Containment.h"
#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/DropPayload.h"
#include "Core/Interaction/FolderReveal.h"
#include "Core/Interaction/HoverClock.h"
#include "Core/Interaction/RefusedDrags.h"
#include "Platform/DefaultsStore.h"
#include "Services/Sandbox.h"
#include "fakes/FakeInteraction.h"
#include "fakes/FakePlatform.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Alt swaps the action chosen in the settings, and a move the source does not allow falls back to
// copy. With the setting on copy and Alt held, the result is move if the source allows it and copy
// if not.
TEST(DropAction, CopyOrMoveRuleBySettingAndAltMovesOnlyWhatTheSourceAllowsToMove)
{
    struct Case {
        SettingDefaultAction setting;
        bool alt;
        bool moveAllowed;
        DragOperation expected;
    };
    const Case cases[] = {
        {SettingDefaultAction::move, false, true, DragOperation::move},
        {SettingDefaultAction::move, true, true, DragOperation::copy},
        {SettingDefaultAction::copy, false, true, DragOperation::copy},
        {SettingDefaultAction::copy, true, true, DragOperation::move},
        {SettingDefaultAction::move, false, false, DragOperation::copy},
        {SettingDefaultAction::move, true, false, DragOperation::copy},
        {SettingDefaultAction::copy, false, false, DragOperation::copy},
        {SettingDefaultAction::copy, true, false, DragOperation::copy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropOperation(c.alt, c.setting, c.moveAllowed), c.expected)
            << "setting " << static_cast<int>(c.setting) << " alt " << c.alt << " move allowed " << c.moveAllowed;
}

// The answer depends only on what the source offers: copy if it is there, else move, else ignore.
// It is separate from the operation carried out, so a source that offers both hears copy even when
// the files are to be moved.
TEST(DropAction, SourceHearsCopyWheneverItAllowsOneAndNeverAnActionItDoesNotOffer)
{
    struct Case {
        Qt::DropActions possible;
        Qt::DropAction expected;
    };
    const Case cases[] = {
        {Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
        {Qt::CopyAction, Qt::CopyAction},
        {Qt::MoveAction, Qt::MoveAction},
        {Qt::MoveAction | Qt::LinkAction, Qt::MoveAction},
        {Qt::LinkAction, Qt::IgnoreAction},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerToSource(c.possible), c.expected) << "possible " << c.possible.toInt();
}

// Gives each test a fresh directory with one folder and one empty file. The space in the file's
// name makes the tests cover URL encoding as well.
class DropPayloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("Folder"));
        QFile file(dir.filePath(QStringLiteral("a file.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only builds the URL and doesn't look at the disk, so it can name an entry that doesn't
    // exist, such as "gone.txt".
    QUrl local(const QString& name) const { return QUrl::fromLocalFile(dir.filePath(name)); }

    QTemporaryDir dir;
};

// Of the six URLs four fall out: a web address, a relative path, a missing file and a file on
// another host, although that last path exists here. The two left keep the order in which they
// were given.
TEST_F(DropPayloadTest, KeepsOnlyLocalAbsoluteExistingUrlsInOrder)
{
    QMimeData mime;
    mime.setUrls({
        QUrl(QStringLiteral("https://example.org/a file.txt")),
        local(QStringLiteral("Folder/")),
        QUrl(QStringLiteral("file:relative/path")),
        local(QStringLiteral("gone.txt")),
        QUrl(QStringLiteral("file://otherhost") + dir.filePath(QStringLiteral("a file.txt"))),
        local(QStringLiteral("a file.txt")),
    });
    // The folder went in with a trailing slash. localFileUrls() gives it without one, while
    // localDirectoryUrls() gives it with the slash and leaves out the plain file. QUrl treats the
    // two spellings as different, so the slashes in the expected values matter.
    EXPECT_EQ(localFileUrls({&mime}),
              (QList<QUrl>{local(QStringLiteral("Folder")), local(QStringLiteral("a file.txt"))}));
    EXPECT_EQ(localDirectoryUrls({&mime}), (QList<QUrl>{local(QStringLiteral("Folder/"))}));
    EXPECT_TRUE(offersLocalFiles({&mime}));
}

TEST_F(DropPayloadTest, TextOnlyOrForeignUrlsOfferNothing)
{
    QMimeData text;
    // The text spells out the URL of an existing file, yet plain text must not count as a file.
    text.setText(local(QStringLiteral("a file.txt")).toString());
    QMimeData foreign;
    foreign.setUrls({QUrl(QStringLiteral("https://example.org/x"))});
    // The null entry stands for a drag without any data, which must read as empty and not crash.
    for (const QMimeData* mime : {static_cast<const QMimeData*>(&text), static_cast<const QMimeData*>(&foreign),
                                  static_cast<const QMimeData*>(nullptr)}) {
        EXPECT_FALSE(offersLocalFiles({mime}));
        EXPECT_TRUE(DropPayload::read({mime}, [] { return Qt::KeyboardModifiers(); }).paths.isEmpty());
    }
}

// Qt fills a drag's URLs from a browser's link ("text/x-moz-url") too: another program's drag gives files only when
// its source announced a file list, and a drag of the program's own or a paste goes by its data.
TEST_F(DropPayloadTest, AnotherProgramsDragGivesFilesOnlyWhenItAnnouncedAFileList)
{
    ScopedFakePlatform fakes;
    // The data stays the same in all cases and always holds an existing file. Only the formats
    // announced by the incoming drag differ, so they alone decide the outcome.
    QMimeData mime;
    mime.setUrls({local(QStringLiteral("a file.txt"))});
    // The event ends with this lambda, while the offer is used after it. The offer must therefore
    // carry what it needs, apart from the mime data, which lives as long as the test.
    const auto readOffer = [&](Qt::DropActions possible) {
        QDropEvent event(QPointF(1, 1), possible, &mime, Qt::LeftButton, Qt::NoModifier);
        return DragOffer::of(&event);
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool files;
    };
    const Case cases[] = {
        {"a browser's link",
         [&] {
             fakes.incomingDrags->enter({"text/x-moz-url", "text/plain"});
         },
         false},
        {"archive members",
         [&] {
             fakes.incomingDrags->enter({"XdndDirectSave0", "text/plain"});
         },
         false},
        {"a file manager's files",
         [&] {
             fakes.incomingDrags->enter({"x-special/gnome-copied-files", "text/uri-list"});
         },
         true},
        {"no drag announced", [&] { fakes.incomingDrags->leave(); }, true},
    };
    for (const Case& c : cases) {
        c.arrange();
        const DragOffer drag = readOffer(Qt::CopyAction | Qt::MoveAction);
        EXPECT_EQ(drag.announcesFiles, c.files) << c.what;
        EXPECT_EQ(offersLocalFiles(drag), c.files) << c.what;
        EXPECT_EQ(DropPayload::read(drag, {}).paths.size(), c.files ? 1 : 0) << c.what;
    }
    // Runs in the state left by the last case, with no drag announced. Whether a move is allowed
    // comes from the actions the event offers, and read() passes it on to the payload.
    EXPECT_TRUE(readOffer(Qt::CopyAction | Qt::MoveAction).moveAllowed);
    const DragOffer copyOnly = readOffer(Qt::CopyAction);
    EXPECT_FALSE(copyOnly.moveAllowed);
    EXPECT_FALSE(DropPayload::read(copyOnly, {}).moveAllowed);
}

// Several formats often come together, so the table fixes which one wins. XdndDirectSave0 means
// archive members on its own but a web image once text/html is there too. A browser link with
// image/png is a web image, and the same link without it a web link. With no link format,
// image/png counts as an image even beside text/html. An empty list still gets a word, "data".
TEST(RefusedDrags, NamesWhatADragWithoutLocalFilesCarried)
{
    struct Case {
        QStringList formats;
        const char* expected;
    };
    const Case cases[] = {
        {{"XdndDirectSave0", "text/plain", "application/octet-stream"}, "archive members (direct save)"},
        {{"XdndDirectSave0", "application/octet-stream", "text/x-moz-url", "text/uri-list", "text/html", "text/plain",
          "chromium/x-renderer-taint"},
         "a web image"},
        {{"XdndDirectSave0", "text/html", "text/plain"}, "a web image"},
        {{"text/x-moz-url", "application/x-moz-file-promise", "image/png", "text/html"}, "a web image"},
        {{"text/x-moz-url", "text/uri-list", "text/html", "text/plain"}, "a web link"},
        {{"_NETSCAPE_URL", "UTF8_STRING"}, "a web link"},
        {{"text/uri-list"}, "addresses of no existing local file"},
        {{"image/png", "text/html"}, "an image"},
        {{"text/plain;charset=utf-8", "UTF8_STRING"}, "text"},
        {{"UTF8_STRING"}, "text"},
        {{"application/x-special"}, "data"},
        {{}, "data"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedDragContents(c.formats), QString::fromLatin1(c.expected)) << c.formats.join(' ').toStdString();
}

TEST_F(DropPayloadTest, ReadsAltFromTheLiveModifiers)
{
    QMimeData mime;
    mime.setUrls({local(QStringLiteral("a file.txt"))});
    // The lambdas below capture this by reference, so the second read sees the new value. Alt
    // counts even with Shift held beside it.
    Qt::KeyboardModifiers held = Qt::AltModifier | Qt::ShiftModifier;
    const DropPayload withAlt = DropPayload::read({&mime}, [&] { return held; });
    EXPECT_TRUE(withAlt.altHeld);
    EXPECT_EQ(withAlt.urls(), QList<QUrl>{local(QStringLiteral("a file.txt"))});
    held = Qt::ControlModifier;
    EXPECT_FALSE(DropPayload::read({&mime}, [&] { return held; }).altHeld);
}

// A drop is made when the button goes up: Alt as held at that moment decides, whatever the keyboard says when the drop
// arrives (a key let go with the button is up by then, one pressed after it down).
TEST_F(DropPayloadTest, AltAsHeldWhenTheButtonWentUpDecides)
{
    ScopedFakePlatform fakes;
    QMimeData mime;
    mime.setUrls({local(QStringLiteral("a file.txt"))});
    const struct {
        std::optional<Qt::KeyboardModifiers> atRelease;
        Qt::KeyboardModifiers now;
        bool altHeld;
    } cases[] = {
        {Qt::AltModifier, Qt::NoModifier, true},
        {Qt::NoModifier, Qt::AltModifier, false},
        {Qt::AltModifier | Qt::ShiftModifier, Qt::AltModifier, true},
        {std::nullopt, Qt::AltModifier, true}, // no release seen (no watcher): the keyboard now
        {std::nullopt, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        fakes.globalInput->modifiersAtRelease = c.atRelease;
        // The message prints -1 for an empty optional, which keeps it apart from the 0 of
        // NoModifier.
        EXPECT_EQ(DropPayload::read({&mime}, [&] { return c.now; }).altHeld, c.altHeld)
            << (c.atRelease ? c.atRelease->toInt() : -1) << " " << c.now.toInt();
    }
    // In a Wayland session the watcher sees X11 programs' buttons only: the release it saw may not be this drop's.
    platform().waylandSession = true;
    // Alt at the release and no key now would give true outside Wayland. Here the recorded release
    // is passed over and the current state decides, hence false.
    fakes.globalInput->modifiersAtRelease = Qt::AltModifier;
    EXPECT_FALSE(DropPayload::read({&mime}, [] { return Qt::KeyboardModifiers(); }).altHeld);
}

// The fake clock moves only when the test sets it. The start at 10.0 and the check at 11.0 differ
// by exactly 1.0, so the boundary can be tested without tolerance: reached() includes it and
// passed() does not.
TEST(HoverClock, CountsFromStartAndComparesWithTheDelay)
{
    FakeClock clock;
    HoverClock hover(clock);
    EXPECT_FALSE(hover.isRunning());
    // Even a delay of zero isn't reached before start(), so a stopped clock can't set anything
    // off.
    EXPECT_FALSE(hover.reached(0.0));

    clock.now = 10.0;
    hover.start();
    EXPECT_TRUE(hover.restTimerActive());
    clock.now = 10.999;
    EXPECT_FALSE(hover.reached(1.0));
    clock.now = 11.0;
    EXPECT_TRUE(hover.reached(1.0));
    EXPECT_FALSE(hover.passed(1.0)); // the earlier panels wait strictly longer than the delay
    clock.now = 11.001;
    EXPECT_TRUE(hover.passed(1.0));

    hover.stop();
    EXPECT_FALSE(hover.isRunning());
    EXPECT_FALSE(hover.restTimerActive());
    // Stopping forgets the time counted so far, here 1.001 seconds.
    EXPECT_DOUBLE_EQ(hover.elapsed(), 0.0);
}

// Uses real time, unlike the test above. It waits for two ticks with a limit of 2 seconds and not
// for a fixed span, so a slow machine doesn't fail it. The 30 ms after stop() are six intervals of
// 5 ms, in which a timer still running would show itself.
TEST(HoverClock, RestTimerTicksOnlyWhileRunning)
{
    HoverClock hover;
    hover.setRestInterval(5);
    QSignalSpy ticks(&hover, &HoverClock::restTick);
    hover.start();
    EXPECT_TRUE(waitUntil([&] { return ticks.count() >= 2; }, 2000));
    hover.stop();
    const int seen = ticks.count();
    QTest::qWait(30);
    EXPECT_EQ(ticks.count(), seen);
}

// With y down, a point is inside when 10 <= x < 110 and 20 < y <= 70. Two rectangles that share an
// edge therefore never both claim a point on it.
TEST(Containment, LeftAndBottomEdgesBelongToTheRectangle)
{
    const QRectF rect(10, 20, 100, 50); // x 10..110, y 20..70
    struct Case {
        QPointF point;
        bool inside;
    };
    const Case cases[] = {
        {{10, 40}, true},   // left edge
        {{110, 40}, false}, // right edge
        {{50, 20}, false},  // top edge
        {{50, 70}, true},   // bottom edge
        {{109.5, 69.5}, true}, {{9.9, 40}, false}, {{50, 70.1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platformContains(rect, c.point), c.inside) << c.point.x() << "," << c.point.y();
}

// The defaults are shared by the whole test program, so they are cleared on both sides: nothing
// left over reaches these tests, and nothing they store reaches later ones. The fakes are a
// member, so they are in place before SetUp() and until after TearDown().
class FolderRevealTest : public ::testing::Test {
protected:
    void SetUp() override { sharedDefaults().clear(); }
    void TearDown() override { sharedDefaults().clear(); }
    ScopedFakePlatform fakes;
};

// The bookmark has to be stored first, as it is what makes revealFolder() start an access. The
// folder is shown once, and the count of open accesses is back at 0, so each start was matched by
// a stop.
TEST_F(FolderRevealTest, ShowsTheFolderInsideItsBookmarkAccess)
{
    const QUrl folder(QStringLiteral("file:///home/u/Projects/"));
    Sandbox::shared().storeBookmark(folder);
    revealFolder(folder);
    EXPECT_EQ(fakes.fileManager->shown, QList<QUrl>{folder});
    EXPECT_EQ(fakes.bookmarks->started, QStringList{folder.toString()});
    EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
}

// A missing bookmark doesn't stop the folder from being shown; it only means that no access is
// started.
TEST_F(FolderRevealTest, ShowsTheFolderEvenWithoutBookmark)
{
    const QUrl folder(QStringLiteral("file:///home/u/Elsewhere/"));
    revealFolder(folder);
    EXPECT_EQ(fakes.fileManager->shown, QList<QUrl>{folder});
    EXPECT_TRUE(fakes.bookmarks->started.isEmpty());
}
