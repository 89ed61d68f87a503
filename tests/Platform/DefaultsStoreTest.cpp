#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"
#include "fakes/FakeFileDescriptorOps.h"
#include "support/SmallTmpfs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <ctime>
#include <future>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class DefaultsStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("store.json")); }
    QByteArray read(const QString& name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList asideCopies(const QString& kind = QStringLiteral("unreadable")) const
    {
        return QDir(dir.path())
            .entryList({QStringLiteral("store.json.%1-*").arg(kind)}, QDir::AllEntries | QDir::System);
    }
    QTemporaryDir dir;
};

// What a store told the user, as "summary: body" lines.
struct Told {
    explicit Told(DefaultsStore& store)
    {
        QObject::connect(&store, &DefaultsStore::noticeForUser,
                         [this](const QString& summary, const QString& body) { lines.append(summary + ": " + body); });
    }
    QStringList lines;
};

TEST_F(DefaultsStoreTest, KeysAreKeptVerbatimAndValuesKeepTheirTypesAcrossReopening)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    const QVariantMap nested{{QStringLiteral("n"), QVariant(qlonglong(3))}, {QStringLiteral("t"), QStringLiteral("x")}};
    const QList<QPair<QString, QVariant>> cases = {
        {QStringLiteral("bd_file:///a/"), QVariant(QByteArray("\x00\x01slash/", 8))},
        {QStringLiteral("bd_file:///a"), QVariant(QByteArray("other"))},
        {QStringLiteral("bd_file:///home/u/My%20Docs/"), QVariant(QByteArray("docs"))},
        {QStringLiteral("int"), QVariant(qlonglong(9007199254740993LL))},
        {QStringLiteral("small int"), QVariant(7)},
        {QStringLiteral("bool"), QVariant(true)},
        {QStringLiteral("double"), QVariant(1.0)},
        {QStringLiteral("fraction"), QVariant(0.1)},
        {QStringLiteral("text"), QVariant(QStringLiteral("1"))},
        {QStringLiteral("empty text"), QVariant(QString(""))},
        {QStringLiteral("date"), QVariant(when)},
        {QStringLiteral("array"), QVariant(QVariantList{QVariant(true), QVariant(2.5), QVariant(QStringLiteral("s"))})},
        {QStringLiteral("dict"), QVariant(nested)},
    };
    {
        DefaultsStore store(path());
        for (const auto& [key, value] : cases)
            ASSERT_TRUE(store.setValue(key, value)) << qPrintable(key);
    }
    DefaultsStore reopened(path());
    EXPECT_TRUE(reopened.loadProblem().isEmpty());
    EXPECT_EQ(reopened.keys().size(), cases.size());
    for (const auto& [key, value] : cases) {
        const QVariant read = reopened.value(key);
        const auto expected = DefaultsStore::normalised(value);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read.typeId(), expected->typeId()) << qPrintable(key);
        EXPECT_EQ(read, *expected) << qPrintable(key);
    }
    EXPECT_EQ(reopened.dataValue(QStringLiteral("bd_file:///a/")), QByteArray("\x00\x01slash/", 8));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("bd_file:///a")), QByteArray("other"));
    EXPECT_EQ(reopened.integerValue(QStringLiteral("small int")), 7);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("bool")), true);
    // A double of whole value stays a double; a whole number also reads as a double.
    EXPECT_EQ(reopened.value(QStringLiteral("double")).typeId(), QMetaType::Double);
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("int")), 9007199254740992.0);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("text")), QStringLiteral("1"));
    // Written compact: no indentation to grow a large store several times over.
    EXPECT_FALSE(reopened.fileContents().contains('\n'));
}

TEST_F(DefaultsStoreTest, TypedReadsRefuseOtherTypesAndTextReadsNumbers)
{
    DefaultsStore store(path());
    store.setValue(QStringLiteral("n"), 2);
    store.setValue(QStringLiteral("s"), QStringLiteral("true"));
    store.setValue(QStringLiteral("b"), true);
    EXPECT_FALSE(store.boolValue(QStringLiteral("n")));
    EXPECT_FALSE(store.integerValue(QStringLiteral("s")));
    EXPECT_FALSE(store.boolValue(QStringLiteral("s")));
    EXPECT_FALSE(store.stringValue(QStringLiteral("n")));
    EXPECT_FALSE(store.dataValue(QStringLiteral("s")));
    EXPECT_FALSE(store.integerValue(QStringLiteral("absent")));
    EXPECT_EQ(store.textValue(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(store.textValue(QStringLiteral("s")), QStringLiteral("true"));
    EXPECT_FALSE(store.textValue(QStringLiteral("absent")));
    EXPECT_FALSE(store.setValue(QStringLiteral("point"), QVariant(QPointF(1, 2))));
    EXPECT_FALSE(store.contains(QStringLiteral("point")));
}

TEST_F(DefaultsStoreTest, ChangeSignalFiresOncePerRealChange)
{
    DefaultsStore store(path());
    QSignalSpy spy(&store, &DefaultsStore::changed);
    store.setValue(QStringLiteral("k"), 1);
    store.setValue(QStringLiteral("k"), 1);
    store.setValue(QStringLiteral("k"), true); // same text, other type: a change
    store.remove(QStringLiteral("k"));
    store.remove(QStringLiteral("k"));
    ASSERT_EQ(spy.count(), 3);
    for (const auto& args : spy)
        EXPECT_EQ(args.at(0).toString(), QStringLiteral("k"));
}

TEST_F(DefaultsStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    const QList<QByteArray> damaged = {
        QByteArray("{\"format\":1,\"values\":{\"a\":{\"int\":1}"),               // truncated
        QByteArray("[1,2,3]"),                                                   // not an object
        QByteArray("{\"format\":1,\"values\":{\"a\":{\"int\":\"x\"}}}"),         // wrong payload type
        QByteArray(4096, '\xff'),                                                // garbage
        QByteArray("{\"format\":1,\"values\":{\"a\":") + QByteArray(100000, '[') // deep nesting
    };
    for (const QByteArray& bytes : damaged) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        DefaultsStore store(path());
        EXPECT_FALSE(store.loadProblem().isEmpty());
        EXPECT_TRUE(store.keys().isEmpty());
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("store.json.unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // Writing afterwards never touches the kept file.
        store.setValue(QStringLiteral("x"), 1);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("store.json.unreadable-*")}).size(), 1);
        EXPECT_EQ(DefaultsStore(path()).integerValue(QStringLiteral("x")), 1);
    }
    bool logged = false;
    for (const auto& entry : LogStore::shared().entries())
        logged = logged || entry.message.contains(QStringLiteral("a copy of it was kept as"));
    EXPECT_TRUE(logged);
}

// The user's own files beside the store, whatever their names, survive opening and writing.
TEST_F(DefaultsStoreTest, FilesBesideTheStoreAreNeverTouched)
{
    {
        DefaultsStore store(path());
        store.setValue(QStringLiteral("tc"), QByteArray(4096, 'x'));
    }
    const QByteArray whole = read(QStringLiteral("store.json"));
    const QStringList beside = {QStringLiteral("store.json.backup"), QStringLiteral("store.json.before"),
                                QStringLiteral("store.json.manual"), QStringLiteral("store.json.2024v1"),
                                QStringLiteral("store.json.aBcDeF"), QStringLiteral("store.json.bak")};
    for (const QString& name : beside)
        write(name, whole + name.toUtf8());

    DefaultsStore reopened(path());
    EXPECT_EQ(reopened.dataValue(QStringLiteral("tc")), QByteArray(4096, 'x'));
    reopened.setValue(QStringLiteral("x"), 1);
    for (const QString& name : beside)
        EXPECT_EQ(read(name), whole + name.toUtf8()) << qPrintable(name);
}

// One value that does not read costs that value only: the rest loads, a copy of the whole file is kept aside, and
// the file then holds what was read.
TEST_F(DefaultsStoreTest, AnUnreadableValueCostsOnlyThatValueAndTheFileIsKeptAside)
{
    const QByteArray bytes = "{\"format\":1,\"values\":{\"panelOpacity\":{\"int\":0},"
                             "\"tc\":{\"data\":\"not base64!\"},\"playSounds\":{\"bool\":\"yes\"},"
                             "\"name\":{\"string\":\"mine\"}}}";
    write(QStringLiteral("store.json"), bytes);

    DefaultsStore store(path());
    EXPECT_EQ(store.integerValue(QStringLiteral("panelOpacity")), 0);
    EXPECT_EQ(store.stringValue(QStringLiteral("name")), QStringLiteral("mine"));
    EXPECT_FALSE(store.contains(QStringLiteral("tc")));
    EXPECT_FALSE(store.contains(QStringLiteral("playSounds")));
    const QStringList aside = asideCopies();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read(aside.first()), bytes);
    EXPECT_TRUE(store.loadProblem().contains(QStringLiteral("\"tc\"")));
    EXPECT_TRUE(store.loadProblem().contains(QStringLiteral("\"playSounds\"")));
    EXPECT_TRUE(store.loadProblem().contains(dir.filePath(aside.first())));

    DefaultsStore reopened(path());
    EXPECT_TRUE(reopened.loadProblem().isEmpty());
    EXPECT_EQ(reopened.integerValue(QStringLiteral("panelOpacity")), 0);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("name")), QStringLiteral("mine"));
    EXPECT_EQ(asideCopies().size(), 1);
}

// A file that could not be kept aside at start (a read-only folder) is not written over at the next change; once a
// copy can be kept, it is, and only then is the file replaced.
TEST_F(DefaultsStoreTest, AnUnreadableFileIsNeverWrittenOverBeforeACopyIsKept)
{
    const QByteArray bytes = "{\"format\":1,\"values\":{\"mine\":{\"int\":\"x\"}}}";
    write(QStringLiteral("store.json"), bytes);
    bool folderWritable = false;
    DefaultsStore::Environment env;
    env.keepAside = [&](const QString& from, const QString& to) { return folderWritable && QFile::copy(from, to); };

    DefaultsStore store(path(), nullptr, env);
    EXPECT_TRUE(store.loadProblem().contains(QStringLiteral("no copy of it could be kept aside")));
    LogStore::shared().clear();
    EXPECT_TRUE(store.setValue(QStringLiteral("x"), 1));
    EXPECT_EQ(read(QStringLiteral("store.json")), bytes);
    EXPECT_TRUE(asideCopies().isEmpty());
    bool told = false;
    for (const auto& entry : LogStore::shared().entries())
        told = told || entry.message.contains(QStringLiteral("no copy of it can be kept aside"));
    EXPECT_TRUE(told);

    folderWritable = true;
    EXPECT_TRUE(store.setValue(QStringLiteral("y"), 2));
    const QStringList aside = asideCopies();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read(aside.first()), bytes);
    DefaultsStore reopened(path());
    EXPECT_EQ(reopened.integerValue(QStringLiteral("x")), 1);
    EXPECT_EQ(reopened.integerValue(QStringLiteral("y")), 2);
}

// A file over the size limit is not read: it is kept aside as an unreadable one is and the store starts empty.
TEST_F(DefaultsStoreTest, AnOversizedFileIsKeptAsideUnread)
{
    QByteArray bytes = "{\"format\":1,\"values\":{\"a\":{\"int\":1}}}";
    bytes.append(QByteArray(DefaultsStore::maximumFileSize + 1 - bytes.size(), ' '));
    write(QStringLiteral("store.json"), bytes);

    DefaultsStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_TRUE(store.loadProblem().contains(QStringLiteral("larger than 16 MiB")));
    const QStringList aside = asideCopies();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(dir.filePath(aside.first())).size(), bytes.size());
}

// A write that fails (here a disk that is full) leaves the file as it was; the changes stay in memory and are written
// once there is room again (the next change, or as the program quits). The user hears of it once, with the file and
// the reason, and again only after a write has succeeded in between.
TEST_F(DefaultsStoreTest, AFailedWriteKeepsTheFileAndTellsTheUserOnce)
{
    {
        DefaultsStore(path()).setValue(QStringLiteral("tc"), QByteArray(3000, 't'));
    }
    const QByteArray before = read(QStringLiteral("store.json"));
    auto files = std::make_shared<FakeFileDescriptorOps>();
    files->writeFailAfter = 0;
    DefaultsStore store(path(), nullptr, DefaultsStore::Environment{{}, files, {}});
    Told told(store);

    EXPECT_TRUE(store.setValue(QStringLiteral("a"), 1));
    EXPECT_TRUE(store.setValue(QStringLiteral("b"), 2));
    store.remove(QStringLiteral("tc"));
    EXPECT_EQ(read(QStringLiteral("store.json")), before);
    EXPECT_EQ(store.integerValue(QStringLiteral("b")), 2);
    ASSERT_EQ(told.lines.size(), 1);
    EXPECT_TRUE(told.lines[0].startsWith(QStringLiteral("Settings could not be saved: ")));
    EXPECT_TRUE(told.lines[0].contains(path() + QStringLiteral(" could not be written: No space left on device")));
    EXPECT_TRUE(told.lines[0].endsWith(store.saveProblem()));

    files->writeFailAfter = -1;
    EXPECT_TRUE(store.saveIfUnsaved());
    EXPECT_TRUE(store.saveProblem().isEmpty());
    DefaultsStore reopened(path());
    EXPECT_EQ(reopened.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    files->writeFailAfter = files->bytesWritten;
    EXPECT_TRUE(store.setValue(QStringLiteral("c"), 3));
    EXPECT_EQ(told.lines.size(), 2);
}

// On a file system that is really full, a change of any size leaves the settings file whole.
TEST_F(DefaultsStoreTest, OnARealFullDiskTheSettingsFileKeepsItsSettings)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << qPrintable(disk.problem())
                     << "; AFailedWriteKeepsTheFileAndTellsTheUserOnce injects the failure";
    const QString file = disk.filePath(QStringLiteral("store.json"));
    DefaultsStore store(file);
    store.setValue(QStringLiteral("name"), QStringLiteral("mine"));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    ASSERT_TRUE(disk.fillLeaving(0));
    for (const qsizetype size : {200, 6000, 16000, 17000, 100000}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(store.setValue(QStringLiteral("tc"), QByteArray(size, 'x')));
        DefaultsStore reopened(file);
        EXPECT_TRUE(reopened.loadProblem().isEmpty()) << qPrintable(reopened.loadProblem());
        EXPECT_EQ(reopened.fileContents(), before);
    }
}

// On a disk that is really full once a file that must be kept aside before it is written over (one changed outside the
// program while it runs that it cannot read whole, or one holding a value it cannot read at start) has its copy, the
// file stays in its place when the write then fails, and the notice says that it still stands there; once there is
// room, the next change is written without another copy.
TEST_F(DefaultsStoreTest, OnAFullDiskAFileKeptAsideStaysInItsPlace)
{
    const QByteArray unreadable = "{\"format\":1,\"values\":{\"tc\":{\"data\":\"" + QByteArray(6000, 't').toBase64()
                                  + "\"},\"newer\":{\"colour\":1}}}";
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "unreadable at start" : "changed while it runs");
        SmallTmpfs disk(256 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << qPrintable(disk.problem()) << "; a real full disk is what this is about";
        const QString file = disk.filePath(QStringLiteral("store.json"));
        const auto put = [&](const QByteArray& bytes) {
            QFile::remove(file);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), bytes.size());
        };
        const auto contents = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        const auto copies = [&] {
            return QDir(disk.path()).entryList({QStringLiteral("store.json.*-*")}, QDir::Files);
        };
        // The pages of one copy of the file, and no more.
        const auto roomFor = [](const QByteArray& bytes) { return (bytes.size() + 4095) / 4096 * 4096; };
        std::unique_ptr<DefaultsStore> store;
        QByteArray before;
        if (atStart) {
            before = unreadable;
            put(before);
            ASSERT_TRUE(disk.fillLeaving(roomFor(before)));
            store = std::make_unique<DefaultsStore>(file);
            EXPECT_FALSE(store->saveProblem().isEmpty());
        } else {
            store = std::make_unique<DefaultsStore>(file);
            store->setValue(QStringLiteral("a"), 1);
            before = unreadable;
            put(before); // a backup of a later version restored while the program runs
            ASSERT_TRUE(disk.fillLeaving(roomFor(before)));
            Told told(*store);
            EXPECT_TRUE(store->setValue(QStringLiteral("a"), 2));
            ASSERT_FALSE(told.lines.isEmpty());
            EXPECT_TRUE(told.lines[0].contains(QStringLiteral("still stands there"))) << qPrintable(told.lines[0]);
            EXPECT_FALSE(told.lines.join(QLatin1Char('\n')).contains(QStringLiteral("were written in its place")));
        }
        EXPECT_EQ(contents(file), before) << "the settings file was taken away";
        ASSERT_EQ(copies().size(), 1);
        EXPECT_EQ(contents(disk.filePath(copies().first())), before);

        disk.empty();
        EXPECT_TRUE(store->setValue(QStringLiteral("a"), 3));
        EXPECT_EQ(DefaultsStore(file).integerValue(QStringLiteral("a")), 3);
        EXPECT_EQ(copies().size(), 1);
    }
}

// The copy kept aside is a file of its own, made inside the kernel (cloned where the file system can) or through a
// buffer: a user who then edits the settings file in place, trusting that a copy was kept while the write failed,
// changes the file and never the copy.
TEST_F(DefaultsStoreTest, TheKeptCopyIsAFileOfItsOwn)
{
    for (const bool kernelCopy : {true, false}) {
        SCOPED_TRACE(kernelCopy ? "copied inside the kernel" : "copied through a buffer");
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("store.json"));
        // A backup of a later version, with a value this one cannot read: kept aside before it is written over.
        const QByteArray restored = "{\"format\":1,\"values\":{\"restored\":{\"int\":7},\"newer\":{\"colour\":1}}}";
        auto files = std::make_shared<FakeFileDescriptorOps>();
        files->kernelCopy = kernelCopy;
        DefaultsStore store(file, nullptr, DefaultsStore::Environment{{}, files, {}});
        store.setValue(QStringLiteral("a"), 1);
        QFile::remove(file);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(restored);
        }
        // The copy is made, then the disk is full: the file stays as it is, beside its copy.
        files->writeFailAfter = files->bytesWritten + (kernelCopy ? 0 : restored.size());
        EXPECT_TRUE(store.setValue(QStringLiteral("a"), 2));
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("store.json.replaced-*")});
        ASSERT_EQ(aside.size(), 1);
        const QString kept = folder.filePath(aside.first());
        {
            QFile edited(file); // edited in place, as `>` or an editor that writes in place does
            ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
            edited.write("edited in place");
        }
        QFile copy(kept);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), restored);
        EXPECT_NE(fileIdentity(kept)->inode, fileIdentity(file)->inode);
    }
}

// A settings file that is a link (dotfiles kept in a folder of their own) stays a link: the file it names is the one
// kept aside (where it cannot be read), loaded (where it was edited meanwhile) and replaced.
TEST_F(DefaultsStoreTest, ASettingsFileThatIsALinkStaysALink)
{
    const QString dotfiles = dir.filePath(QStringLiteral("dotfiles"));
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    const QString real = dotfiles + QStringLiteral("/quillmarsh.json");
    const auto contents = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto edit = [&](const QByteArray& bytes) {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    for (const QByteArray& found : {QByteArray("{\"format\":1,\"values\":{\"mine\":{\"int\":\"x\"}}}"),
                                    QByteArray("{\"format\":1,\"values\":{\"mine\":{\"int\":1}}}")}) {
        QDir(dotfiles).removeRecursively();
        QDir().mkpath(dotfiles);
        QFile::remove(path());
        ASSERT_TRUE(QFile::link(real, path()));
        edit(found);
        const bool unreadable = found.contains("\"x\"");
        SCOPED_TRACE(unreadable ? "unreadable at start" : "edited while it runs");
        DefaultsStore store(path());
        if (!unreadable) {
            store.setValue(QStringLiteral("a"), 1);
            edit(found + " "); // edited by hand through the link
        }
        EXPECT_TRUE(store.setValue(QStringLiteral("b"), 2));
        EXPECT_TRUE(QFileInfo(path()).isSymLink()) << "the link was replaced by a file";
        EXPECT_EQ(DefaultsStore(real).integerValue(QStringLiteral("b")), 2);
        const QStringList aside = QDir(dotfiles).entryList({QStringLiteral("quillmarsh.json.*-*")});
        if (unreadable) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_TRUE(contents(dotfiles + QLatin1Char('/') + aside.first()).startsWith(found));
        } else {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_EQ(DefaultsStore(real).integerValue(QStringLiteral("mine")), 1); // the edit, loaded
        }
        EXPECT_TRUE(asideCopies(QStringLiteral("*")).isEmpty());
    }
}

// The configuration folder follows the XDG base directory rules: a relative XDG_CONFIG_HOME is ignored, and without
// HOME the home comes from the user database, never "/".
TEST(DefaultsLocation, TheSettingsFolderIsAlwaysAnAbsoluteFolderOfTheUser)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString fromDatabase = QDir::cleanPath(QFile::decodeName(user->pw_dir)) + QStringLiteral("/.config");
    struct Case {
        const char* config;
        const char* home;
        QString expected;
    };
    const Case cases[] = {
        {"/abs/config", "/home/u", QStringLiteral("/abs/config")},
        {"relative/config", "/home/u", QStringLiteral("/home/u/.config")},
        {"", "/home/u", QStringLiteral("/home/u/.config")},
        {nullptr, nullptr, fromDatabase},
        {"relative", "also/relative", fromDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "(unset)");
        c.config ? qputenv("XDG_CONFIG_HOME", c.config) : qunsetenv("XDG_CONFIG_HOME");
        c.home ? qputenv("HOME", c.home) : qunsetenv("HOME");
        EXPECT_EQ(defaultsDirectory(), c.expected + QStringLiteral("/quillmarsh"));
    }
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("HOME", savedHome);
}

// A file put in the store's place while it runs (a restored backup), or edited in place, is loaded before the store
// writes: what it holds stands, and only what the store itself changed since it last wrote is added; nothing is kept
// aside, since nothing is lost. The store's own writes are never taken for another's.
TEST_F(DefaultsStoreTest, AFileChangedBehindTheStoresBackIsLoadedBeforeItIsWritten)
{
    DefaultsStore store(path());
    Told told(store);
    QSignalSpy loaded(&store, &DefaultsStore::valuesLoaded);
    store.setValue(QStringLiteral("a"), 1);
    store.setValue(QStringLiteral("a"), 2);
    EXPECT_TRUE(told.lines.isEmpty());
    EXPECT_EQ(loaded.count(), 0);

    const QByteArray backup = "{\"format\":1,\"values\":{\"restored\":{\"int\":7}}}";
    write(QStringLiteral("backup.json"), backup);
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("backup.json")), path()));
    store.setValue(QStringLiteral("b"), 3);
    EXPECT_TRUE(asideCopies(QStringLiteral("*")).isEmpty());
    ASSERT_EQ(told.lines.size(), 1);
    EXPECT_TRUE(told.lines[0].contains(path())) << qPrintable(told.lines[0]);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded[0][0].toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("restored")}));
    EXPECT_EQ(store.integerValue(QStringLiteral("restored")), 7);
    EXPECT_FALSE(store.contains(QStringLiteral("a"))) << "the backup holds no \"a\"";

    { // edited in place by hand: the same file, another size and time
        QFile edited(path());
        ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
        QByteArray text = edited.readAll();
        text.replace("{\"int\":7}", "{\"int\":70}");
        edited.seek(0);
        edited.write(text + " ");
    }
    store.setValue(QStringLiteral("c"), 4);
    EXPECT_TRUE(asideCopies(QStringLiteral("*")).isEmpty());
    DefaultsStore reopened(path());
    EXPECT_EQ(reopened.integerValue(QStringLiteral("restored")), 70);
    EXPECT_EQ(reopened.integerValue(QStringLiteral("b")), 3);
    EXPECT_EQ(reopened.integerValue(QStringLiteral("c")), 4);
}

// Two copies of the program on one store (one of them refused while the other held the folder, or started before the
// folder appeared): each loads what the other wrote before it writes, keeps every value the other changed, and adds
// only its own changes. A value both changed keeps the one in the file, and the copy whose change was not kept says so.
TEST_F(DefaultsStoreTest, AStoreWrittenByAnotherCopyIsLoadedNeverWrittenOver)
{
    DefaultsStore first(path());
    first.setValue(QStringLiteral("tc"), QByteArray("the sets of set 1"));
    first.setValue(QStringLiteral("x"), 1);
    DefaultsStore second(path());
    second.setValue(QStringLiteral("tc2"), QByteArray("the other copy's set 2"));
    second.setValue(QStringLiteral("x"), 4);
    Told told(first);
    QSignalSpy changed(&first, &DefaultsStore::changed);

    EXPECT_TRUE(first.setValue(QStringLiteral("y"), 2));
    EXPECT_EQ(first.dataValue(QStringLiteral("tc2")), QByteArray("the other copy's set 2"));
    EXPECT_EQ(first.integerValue(QStringLiteral("x")), 4);
    QStringList changedKeys;
    for (const auto& args : changed)
        changedKeys.append(args.at(0).toString());
    changedKeys.sort();
    EXPECT_EQ(changedKeys, (QStringList{QStringLiteral("tc2"), QStringLiteral("x"), QStringLiteral("y")}));

    second.setValue(QStringLiteral("x"), 5);
    EXPECT_FALSE(first.setValue(QStringLiteral("x"), 3)) << "a change that the file's value outranks was kept";
    EXPECT_EQ(first.integerValue(QStringLiteral("x")), 5);
    ASSERT_FALSE(told.lines.isEmpty());
    EXPECT_TRUE(told.lines.last().contains(QStringLiteral("\"x\" were not kept"))) << qPrintable(told.lines.last());

    DefaultsStore reopened(path());
    EXPECT_EQ(reopened.dataValue(QStringLiteral("tc")), QByteArray("the sets of set 1"));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("tc2")), QByteArray("the other copy's set 2"));
    EXPECT_EQ(reopened.integerValue(QStringLiteral("x")), 5);
    EXPECT_EQ(reopened.integerValue(QStringLiteral("y")), 2);
    EXPECT_TRUE(asideCopies(QStringLiteral("*")).isEmpty());
}

// A settings folder that appears after the start (a link to a drive mounted later, a synced folder that arrives late):
// the store there, never read by this store, is loaded at the first write, and what this store held meanwhile is added
// to it, never written in its place.
TEST_F(DefaultsStoreTest, AStoreInAFolderThatAppearsAfterTheStartIsLoadedBeforeTheFirstWrite)
{
    const QString drive = dir.filePath(QStringLiteral("drive"));
    const QString link = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QFile::link(drive, link));
    const QString file = link + QStringLiteral("/store.json");
    DefaultsStore store(file);
    Told told(store);
    EXPECT_TRUE(store.setValue(QStringLiteral("updateInfoScreenShownInVersion"), QStringLiteral("2.6")));
    EXPECT_FALSE(QFileInfo::exists(file));

    ASSERT_TRUE(QDir().mkpath(drive)); // mounted
    {
        DefaultsStore users(drive + QStringLiteral("/store.json"));
        users.setValue(QStringLiteral("tc"), QByteArray("the user's tiles"));
        users.setValue(QStringLiteral("updateInfoScreenShownInVersion"), QStringLiteral("2.5"));
    }
    QSignalSpy loaded(&store, &DefaultsStore::valuesLoaded);
    EXPECT_TRUE(store.saveIfUnsaved());
    EXPECT_EQ(store.dataValue(QStringLiteral("tc")), QByteArray("the user's tiles"));
    EXPECT_EQ(loaded.count(), 1);
    DefaultsStore reopened(file);
    EXPECT_EQ(reopened.dataValue(QStringLiteral("tc")), QByteArray("the user's tiles"));
    EXPECT_EQ(reopened.stringValue(QStringLiteral("updateInfoScreenShownInVersion")), QStringLiteral("2.5"));
    EXPECT_TRUE(QDir(drive).entryList({QStringLiteral("store.json.*-*")}, QDir::AllEntries).isEmpty());
}

// A file another writer put in the store's place that this store may not open (another user's) is not written over:
// nothing is written, and the user is told why.
TEST_F(DefaultsStoreTest, AFileInTheStoresPlaceThatCannotBeOpenedIsNotWrittenOver)
{
    auto files = std::make_shared<FakeFileDescriptorOps>();
    DefaultsStore store(path(), nullptr, DefaultsStore::Environment{{}, files, {}});
    Told told(store);
    store.setValue(QStringLiteral("a"), 1);
    write(QStringLiteral("store.json"), "{\"format\":1,\"values\":{}}"); // another writer's
    files->openErrors.insert(QFile::encodeName(path()), EACCES);
    EXPECT_TRUE(store.setValue(QStringLiteral("a"), 2));
    EXPECT_EQ(read(QStringLiteral("store.json")), "{\"format\":1,\"values\":{}}");
    ASSERT_EQ(told.lines.size(), 1);
    EXPECT_TRUE(told.lines[0].contains(QStringLiteral("nothing is written over it"))) << qPrintable(told.lines[0]);
}

// A file that appears where there was none at start is not the store's either.
TEST_F(DefaultsStoreTest, AFileThatAppearsWhileTheStoreRunsIsKeptAside)
{
    DefaultsStore store(path());
    write(QStringLiteral("store.json"), "written by hand");
    store.setValue(QStringLiteral("a"), 1);
    const QStringList aside = asideCopies(QStringLiteral("replaced"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read(aside[0]), "written by hand");
}

// A change that would make the file larger than the next start reads is refused: the file and the store keep what
// they held, and the user hears of it once. A file of exactly the largest size is written and reads back.
TEST_F(DefaultsStoreTest, AChangeThatWouldMakeTheFileTooLargeToReadIsRefused)
{
    DefaultsStore store(path());
    Told told(store);
    store.setValue(QStringLiteral("big"), QString());
    const qint64 overhead = QFileInfo(path()).size();
    const QString largest(DefaultsStore::maximumFileSize - overhead, QLatin1Char('x'));
    ASSERT_TRUE(store.setValue(QStringLiteral("big"), largest));
    EXPECT_EQ(QFileInfo(path()).size(), DefaultsStore::maximumFileSize);

    EXPECT_FALSE(store.setValue(QStringLiteral("big"), largest + QLatin1Char('x')));
    EXPECT_FALSE(store.setValue(QStringLiteral("more"), QStringLiteral("x")));
    EXPECT_EQ(store.stringValue(QStringLiteral("big")), largest);
    EXPECT_FALSE(store.contains(QStringLiteral("more")));
    EXPECT_EQ(QFileInfo(path()).size(), DefaultsStore::maximumFileSize);
    ASSERT_EQ(told.lines.size(), 1);
    EXPECT_TRUE(told.lines[0].contains(QStringLiteral("larger than the 16 MiB")));

    DefaultsStore reopened(path());
    EXPECT_TRUE(reopened.loadProblem().isEmpty());
    EXPECT_EQ(reopened.stringValue(QStringLiteral("big")), largest);
}

// A named pipe (or a folder) in the file's place is taken as unreadable and kept aside at once: opening the store never
// waits for a writer.
TEST_F(DefaultsStoreTest, SomethingOtherThanAFileInItsPlaceIsKeptAsideWithoutWaiting)
{
    struct Case {
        const char* name;
        std::function<bool(const QByteArray&)> make;
        const char* said;
    };
    const Case cases[] = {
        {"named pipe", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0600) == 0; }, "is a named pipe"},
        {"folder", [](const QByteArray& p) { return ::mkdir(p.constData(), 0700) == 0; }, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("store.json"));
        ASSERT_TRUE(c.make(QFile::encodeName(file)));
        auto opened = std::async(std::launch::async, [&] { return std::make_unique<DefaultsStore>(file); });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            QFile writer(file); // lets the waiting open go on, so that the test can end
            writer.open(QIODevice::WriteOnly);
            FAIL() << "opening the store waits";
        }
        const std::unique_ptr<DefaultsStore> store = opened.get();
        EXPECT_TRUE(store->loadProblem().contains(QLatin1String(c.said))) << qPrintable(store->loadProblem());
        const QStringList aside =
            QDir(folder.path()).entryList({QStringLiteral("store.json.unreadable-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(store->setValue(QStringLiteral("a"), 1));
        EXPECT_EQ(DefaultsStore(file).integerValue(QStringLiteral("a")), 1);
    }
}

// A path that leads to no file (under a regular file, or longer than a path may be) has nothing to keep aside: the
// notice says why the file cannot be read, and never that a copy was kept.
TEST_F(DefaultsStoreTest, APathThatLeadsNowhereTellsNoCopyWasKept)
{
    write(QStringLiteral("plain"), "a file, not a folder");
    QString tooLong = dir.path();
    while (tooLong.size() <= PATH_MAX)
        tooLong += QStringLiteral("/a-folder-name-of-some-length");
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"under a regular file", dir.filePath(QStringLiteral("plain/store.json")), "Not a directory"},
        {"longer than a path may be", tooLong + QStringLiteral("/store.json"), "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultsStore store(c.path);
        EXPECT_TRUE(store.loadProblem().contains(QLatin1String(c.reason))) << qPrintable(store.loadProblem());
        EXPECT_FALSE(store.loadProblem().contains(QStringLiteral("kept"))) << qPrintable(store.loadProblem());
    }
}

// A write the settings folder's guard refuses (another copy holds the folder now) writes nothing: the values stay in
// memory, the user hears why once, and the file is written once the guard lets it.
TEST_F(DefaultsStoreTest, AWriteTheGuardRefusesWritesNothingAndIsToldOnce)
{
    std::optional<QString> refusal = QStringLiteral("another copy of Quillmarsh (pid 4242) holds the settings folder");
    DefaultsStore::Environment env;
    env.writeGate = [&] { return refusal; };
    DefaultsStore store(path(), nullptr, env);
    Told told(store);
    EXPECT_TRUE(store.setValue(QStringLiteral("a"), 1));
    EXPECT_TRUE(store.setValue(QStringLiteral("b"), 2));
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(store.integerValue(QStringLiteral("b")), 2);
    ASSERT_EQ(told.lines.size(), 1);
    EXPECT_TRUE(told.lines[0].contains(*refusal)) << qPrintable(told.lines[0]);
    EXPECT_FALSE(store.saveIfUnsaved());

    refusal.reset();
    EXPECT_TRUE(store.saveIfUnsaved());
    EXPECT_EQ(DefaultsStore(path()).integerValue(QStringLiteral("b")), 2);
}

// The kept copy's name is stamped with the local date and time.
TEST_F(DefaultsStoreTest, TheKeptCopyIsStampedInLocalTime)
{
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "QMT-14"); // fourteen hours ahead of UTC: another day for most of it
    ::tzset();
    write(QStringLiteral("store.json"), "damaged");
    const QDateTime before = QDateTime::currentDateTime();
    DefaultsStore store(path());
    const QDateTime after = QDateTime::currentDateTime();
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    ::tzset();
    const QStringList aside = asideCopies();
    ASSERT_EQ(aside.size(), 1);
    const QString stamp = aside[0].mid(QStringLiteral("store.json.unreadable-").size(), 15);
    const QString format = QStringLiteral("yyyyMMdd-HHmmss");
    EXPECT_TRUE(stamp == before.toString(format) || stamp == after.toString(format)) << qPrintable(stamp);
}

TEST_F(DefaultsStoreTest, TestSuiteIsChosenOnlyByATrueIsTest)
{
    const QString suitePath = dir.filePath(QStringLiteral("suite.json"));
    DefaultsStore standard(path());
    EXPECT_EQ(testSuiteStoreIfRequested(standard, suitePath), nullptr);
    standard.setValue(QStringLiteral("isTest"), QStringLiteral("true")); // text is not a bool
    EXPECT_EQ(testSuiteStoreIfRequested(standard, suitePath), nullptr);
    standard.setValue(QStringLiteral("isTest"), false);
    EXPECT_EQ(testSuiteStoreIfRequested(standard, suitePath), nullptr);
    standard.setValue(QStringLiteral("isTest"), true);
    std::unique_ptr<DefaultsStore> suite(testSuiteStoreIfRequested(standard, suitePath));
    ASSERT_NE(suite, nullptr);
    const QByteArray standardBefore = standard.fileContents();
    suite->setValue(QStringLiteral("playSounds"), false);
    EXPECT_EQ(standard.fileContents(), standardBefore);
    EXPECT_FALSE(standard.contains(QStringLiteral("playSounds")));
    EXPECT_EQ(DefaultsStore(suitePath).boolValue(QStringLiteral("playSounds")), false);
}

TEST_F(DefaultsStoreTest, ParallelReadersAndWritersStayConsistent)
{
    DefaultsStore store(path());
    constexpr int kThreads = 8;
    constexpr int kWrites = 200;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const QString own = QStringLiteral("own%1").arg(t);
            for (int i = 0; i < kWrites; ++i) {
                store.setValue(own, qlonglong(i));
                store.setValue(QStringLiteral("shared"), QStringLiteral("writer %1 value %2").arg(t).arg(i));
                const auto mine = store.integerValue(own);
                if (!mine || *mine != i)
                    torn = true;
                const auto sharedText = store.stringValue(QStringLiteral("shared"));
                if (!sharedText || !sharedText->startsWith(QStringLiteral("writer ")))
                    torn = true;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(torn);
    DefaultsStore reopened(path());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(reopened.integerValue(QStringLiteral("own%1").arg(t)), kWrites - 1);
    EXPECT_TRUE(reopened.stringValue(QStringLiteral("shared")).has_value());
}

} // namespace
