/*
 * Follows a drop on a script tile up to the process it starts. The service needs a stored bookmark
 * that covers the script and at least one file; it then chooses between starting the script itself
 * and giving it to /bin/sh, and passes the dropped paths on as separate arguments. Most drop tests
 * read the request from a fake launcher, while one puts in the real launcher and lets the scripts
 * write down what they received. Refusals and process ends are read from the shared log, which is
 * cleared wherever an older line could be mistaken for a new one.
 */
#include "Features/Tiles/FlashBackground.h"
#include "Features/Tiles/ScriptTile/ScriptTileRenderer.h"
#include "Features/Tiles/ScriptTile/ScriptTileService.h"
#include "Features/Tiles/ScriptTile/ScriptTileView.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Platform/Linux/QProcessScriptLauncher.h"
#include "Platform/LogStore.h"
#include "Root/AppStateFixture.h"
#include "Root/DataModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace {

class ScriptTileTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        LogStore::shared().clear();
        ASSERT_TRUE(dir.isValid());
        scriptsFolder = dir.filePath(QStringLiteral("scripts"));
        ASSERT_TRUE(QDir().mkpath(scriptsFolder));
        scriptPath = scriptsFolder + QStringLiteral("/tidy.sh");
        // This content has no interpreter line, so a drop goes through /bin/sh unless a test
        // writes another script to the same path.
        ASSERT_TRUE(writeFile(scriptPath, "exit 0\n"));
        record = ScriptTilePtr::create(newUuid(), newUuid(), QUrl::fromLocalFile(scriptPath));
    }
    // Puts the file beside the scripts folder, not in it. The bookmark stored by
    // grantScriptsFolder therefore does not cover the dropped files, and drops have to work all
    // the same.
    QUrl file(const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, "x")) << name.toStdString();
        return QUrl::fromLocalFile(path);
    }
    // The bookmark is for the folder and not for the script file, so the service has to find it
    // through the script's parent.
    void grantScriptsFolder() { Sandbox::shared().storeBookmark(QUrl::fromLocalFile(scriptsFolder + "/")); }

    QTemporaryDir dir;
    QString scriptsFolder;
    QString scriptPath;
    ScriptTilePtr record;
};

} // namespace

TEST_F(ScriptTileTest, HandsTheScriptAndEveryDroppedPathOverAsSeparateArguments)
{
    grantScriptsFolder();
    // Each name holds something that a shell would split, expand or act on, or that a program
    // could take for an option. They have to arrive unchanged, which works only if they never
    // become part of a command line.
    const QStringList names = {QStringLiteral("with blanks.txt"),
                               QStringLiteral("say \"hi\" and 'bye'.txt"),
                               QStringLiteral("$HOME $(id).txt"),
                               QStringLiteral("a; rm -rf ~.txt"),
                               QStringLiteral("-n"),
                               QStringLiteral("line\nbreak.txt"),
                               QStringLiteral("back\\slash")};
    DropPayload payload;
    for (const QString& name : names)
        payload.paths.append(file(name).toLocalFile());

    ScriptTileService service(record);
    EXPECT_TRUE(service.dropFiles(payload));

    ASSERT_EQ(fakes.scriptLauncher->launches.size(), 1);
    const auto& launch = fakes.scriptLauncher->launches.first();
    EXPECT_EQ(launch.program, QStringLiteral("/bin/sh"));
    // The shell gets the script as its first argument, followed by the dropped paths in the order
    // of the drop.
    QStringList expected{scriptPath};
    for (const QString& name : names)
        expected.append(dir.filePath(name));
    EXPECT_EQ(launch.arguments, expected);
    // Access was held for the launch and given back after it.
    EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
    // One access, the one for the scripts folder, serves the whole launch; the seven dropped files
    // add none.
    EXPECT_EQ(fakes.bookmarks->started.size(), 1);

    const QString d = dir.path();
    // In the log, quotes, backslashes and line breaks inside a path are escaped, so the entry
    // stays on one line and the paths can be told apart. A single arg call fills every %1.
    const QString printed = QStringLiteral("Opening [\"%1/with blanks.txt\", \"%1/say \\\"hi\\\" and 'bye'.txt\", "
                                           "\"%1/$HOME $(id).txt\", \"%1/a; rm -rf ~.txt\", \"%1/-n\", "
                                           "\"%1/line\\nbreak.txt\", \"%1/back\\\\slash\"] in Script Editor")
                                .arg(d);
    EXPECT_TRUE(logHas(printed)) << logMessages().join('\n').toStdString();
}

TEST_F(ScriptTileTest, AnExecutableScriptRunsItselfAndAnyOtherRunsThroughTheShell)
{
    grantScriptsFolder();
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A script starts directly only if it has the execute bit and also begins with an interpreter
    // line or the ELF mark. The Python text without the bit goes to the shell, and so does the
    // executable file with a bare echo. The ELF text is split after \x7f because E is a hex digit
    // and would otherwise be read as part of the escape.
    const struct {
        const char* content;
        bool executable;
        bool direct;
    } cases[] = {
        {"#!/usr/bin/env python3\nprint('hi')\n", true, true},
        {"#!/bin/sh\necho hi\n", true, true},
        {"\x7f"
         "ELF\x02\x01",
         true, true},
        {"#!/usr/bin/env python3\nprint('hi')\n", false, false},
        {"echo no interpreter line\n", true, false},
        {"echo plain\n", false, false},
    };
    const QUrl dropped = file(QStringLiteral("-n a $(id).txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // The path is reused by every case, so the old file goes first. setPermissions then
        // replaces the whole set of permissions, and an execute bit cannot carry over from the
        // case before.
        QFile::remove(scriptPath);
        ASSERT_TRUE(writeFile(scriptPath, c.content));
        QFile::setPermissions(scriptPath, c.executable ? readable | QFileDevice::ExeOwner : readable);
        fakes.scriptLauncher->launches.clear();
        ScriptTileService service(record);
        EXPECT_TRUE(service.dropFiles(DropPayload{{dropped.toLocalFile()}, false}));
        ASSERT_EQ(fakes.scriptLauncher->launches.size(), 1);
        const auto& launch = fakes.scriptLauncher->launches.first();
        EXPECT_EQ(launch.program, c.direct ? scriptPath : QStringLiteral("/bin/sh"));
        // Started directly, the script is the program and does not appear among the arguments;
        // through the shell it comes first.
        const QStringList expected =
            c.direct ? QStringList{dropped.toLocalFile()} : QStringList{scriptPath, dropped.toLocalFile()};
        EXPECT_EQ(launch.arguments, expected);
    }
}

// Real processes: each script writes the arguments it received, NUL-separated, beside itself.
TEST_F(ScriptTileTest, RealScriptsGetEveryDroppedPathAsOneArgumentWhateverItsName)
{
    grantScriptsFolder();
    auto launcher = std::make_shared<QProcessScriptLauncher>();
    // From here on drops start real processes, so the fake launcher's list of launches plays no
    // part in this test.
    platform().scriptLauncher = launcher;
    const QStringList names = {QStringLiteral("with blanks.txt"), QStringLiteral("say \"hi\" and 'bye'.txt"),
                               QStringLiteral("-rf"), QStringLiteral("$(touch pwned).txt"),
                               QStringLiteral("line\nbreak.txt")};
    DropPayload payload;
    QStringList paths;
    for (const QString& name : names) {
        payload.paths.append(file(name).toLocalFile());
        paths.append(dir.filePath(name));
    }
    // Both scripts derive the output name from their own path, argv[0] in Python and $0 in the
    // shell, so both write tidy.sh.args. The arguments are separated by NUL, which no path can
    // contain, while one of the names here does contain a line break.
    const struct {
        const char* what;
        const char* content;
        bool executable;
    } scripts[] = {
        // Read by the shell, its first line would run a program named "from": it must run as Python.
        {"Python script with its own interpreter line",
         "#!/usr/bin/env python3\n"
         "from sys import argv\n"
         "open(argv[0] + '.args', 'wb').write(b'\\0'.join(a.encode() for a in argv[1:]) + b'\\0')\n",
         true},
        {"shell script without the execute bit", "printf '%s\\0' \"$@\" > \"$0.args\"\n", false},
    };
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.what);
        QFile::remove(scriptPath);
        QFile::remove(scriptPath + QStringLiteral(".args"));
        ASSERT_TRUE(writeFile(scriptPath, s.content));
        QFile::setPermissions(scriptPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | (s.executable ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
        ScriptTileService service(record);
        ASSERT_TRUE(service.dropFiles(payload));
        // dropFiles returns without waiting for the script to finish. The line with the exit code
        // marks the point from which the output file is complete.
        ASSERT_TRUE(waitUntil([&] { return logHas(QStringLiteral("Script ended with exit code")); }, 20000));
        // Otherwise the next pass would find this script's exit line at once and read its output
        // too early.
        LogStore::shared().clear();
        QFile received(scriptPath + QStringLiteral(".args"));
        ASSERT_TRUE(received.open(QIODevice::ReadOnly));
        // Each path is followed by a terminator, so five paths split into six pieces, the last one
        // empty.
        QStringList arguments = QString::fromUtf8(received.readAll()).split(QChar(0));
        arguments.removeLast(); // after the last terminator
        EXPECT_EQ(arguments, paths);
    }
    // Had a shell expanded the name $(touch pwned).txt, touch would have left a file called pwned
    // in the working directory. Both the folder of the dropped files and that of the script are
    // checked.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(scriptsFolder + QStringLiteral("/pwned")));
}

TEST_F(ScriptTileTest, HandsNothingOverWithoutBookmarkFilesOrAStartedProcess)
{
    struct Case {
        const char* name;
        bool bookmark;
        bool files;
        QString launchFails;
        bool expectLaunchAsked;
    };
    const Case cases[] = {
        {"no bookmark", false, true, {}, false},
        {"no files", true, false, {}, false},
        {"launch fails", true, true, QStringLiteral("No such file"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings, log and recorded launches are emptied for each case, so that what is counted
        // below belongs to this case alone.
        sharedDefaults().clear();
        LogStore::shared().clear();
        fakes.scriptLauncher->launches.clear();
        fakes.scriptLauncher->failWith = c.launchFails;
        if (c.bookmark)
            grantScriptsFolder();
        DropPayload payload;
        if (c.files)
            payload.paths.append(file(QStringLiteral("a.txt")).toLocalFile());

        // The flash sets a refused access apart from the other two cases: a drop without files and
        // a failed launch also return false, but leave the flag alone.
        QSignalSpy failure(record.data(), &ScriptTile::flashFailChanged);
        ScriptTileService service(record);
        EXPECT_FALSE(service.dropFiles(payload));
        EXPECT_EQ(fakes.scriptLauncher->launches.size(), c.expectLaunchAsked ? 1 : 0);
        // A refused access shows as a folder tile's does: one failure flash and one warning naming the script.
        EXPECT_EQ(failure.count(), c.bookmark ? 0 : 1);
        EXPECT_EQ(logHas(QStringLiteral("The files dropped on the tile of the script ") + scriptPath
                         + QStringLiteral(" were refused: the script cannot be reached (")),
                  !c.bookmark);
        EXPECT_EQ(logHas(QStringLiteral("Failed to run script: No such file")), !c.launchFails.isEmpty());
        // The opening line also appears when the launch then fails. It is missing when the drop
        // ends earlier, for want of access or of files.
        EXPECT_EQ(logHas(QStringLiteral("in Script Editor")), c.bookmark && c.files);
        // Holds for the failed launch too: access taken for it is given back although no process
        // started.
        EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
    }
}

TEST_F(ScriptTileTest, OffersCopyWhateverTheKeys)
{
    // The script only reads the files: a source told "move" could delete them once the drop is over.
    ScriptTileService service(record);
    // The source allows moving in both calls, so the answer copy comes from the service and is not
    // forced by the source.
    EXPECT_EQ(service.dragOperation(false, true), DragOperation::copy);
    EXPECT_EQ(service.dragOperation(true, true), DragOperation::copy);
}

TEST_F(ScriptTileTest, RendererDrawsTheRecordsTileAndNothingWithoutOne)
{
    SetBuilder builder;
    const Tile tile = builder.script(0, 0);
    const Tile orphan = makeTile(1, 0, 1, 1, TileType::script);
    // The path is set on the builder's record before the set is stored, so the loaded model, and
    // with it the title, carries tidy.sh.
    builder.config.scriptTiles.first()->setPath(QUrl::fromLocalFile(scriptPath));
    builder.store(1);
    state->loadSet(1);

    ScriptTileRenderer renderer;
    QWidget parent;
    EXPECT_EQ(renderer.render(orphan, state.get(), ViewContext::control, &parent), nullptr);
    EXPECT_EQ(renderer.render(tile, nullptr, ViewContext::control, &parent), nullptr);
    QWidget* drawn = renderer.render(tile, state.get(), ViewContext::control, &parent);
    ASSERT_NE(drawn, nullptr);
    auto* view = drawn->findChild<ScriptTileView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), QStringLiteral("tidy.sh"));
    EXPECT_FALSE(view->failFlash()->isFlashing());
    // Changes the record in the loaded model, since that is the one the view follows; the
    // builder's own record was only the source for storing. No events are processed before the
    // check, so the flash has to start within the change itself.
    state->dataModel()->scriptTiles().first()->setFlashFail(true);
    EXPECT_TRUE(view->failFlash()->isFlashing());
    auto* frame = qobject_cast<TileTemplateView*>(drawn);
    ASSERT_NE(frame, nullptr);
    // A script tile reacts to drops alone, whereas the frame of a folder tile also takes taps.
    EXPECT_FALSE(frame->takesTaps());
}
