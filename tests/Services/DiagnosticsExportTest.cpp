/*
 * Exports the program's recent log lines and its settings to a place the user picks, and checks
 * both the written file and what is reported. An export ends once it has opened the chooser; the
 * writing happens when the test answers it. Log lines are gathered at that answer, whereas
 * settings are read before the chooser opens, so a failure to read them opens none. Exported lines
 * come from the fixture's own log store and reports go to the shared one, which keeps the two
 * apart. The last tests put links, a pipe and a device where a file is expected and require a
 * refusal.
 */
#include "Services/DiagnosticsExport.h"

#include "Platform/DefaultsStore.h"
#include "Platform/MainBundle.h"
#include "Services/SystemInformation.h"
#include "fakes/FakePlatform.h"
#include "support/PlantedLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A fixed moment in UTC, so file names and time stamps can be written out in full: this one gives
// 20260314_093005.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 5), Qt::UTC);

// The temporary folder is declared first and so destroyed last, after the settings store whose
// file lies in it.
struct ExportFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<FakeFileChooser> chooser = std::make_shared<FakeFileChooser>();
    LogStore logs;
    std::unique_ptr<DefaultsStore> settings;
    QDateTime now = kNow;

    void SetUp() override
    {
        // Made here because the path needs the folder. This creates no file: one appears when a
        // test sets a value, and a test that sets none exports from a missing file.
        settings = std::make_unique<DefaultsStore>(dir.filePath(QStringLiteral("standard.json")));
        LogStore::shared().clear();
    }

    // Callers use the result as a temporary, which is gone before the chooser is answered. What
    // runs at the answer must therefore hold its own copy of what it needs; the raw pointers stay
    // valid because the fixture owns their targets.
    DiagnosticsExport exporter()
    {
        DiagnosticsExport::Environment env;
        env.chooser = chooser;
        // Reads the member at each call, so a test can move the clock between opening the chooser
        // and answering it.
        env.now = [this] { return now; };
        env.timeZone = QTimeZone::utc();
        env.logs = &logs;
        env.settings = settings.get();
        env.subsystem = QStringLiteral("com.hollowreed.Quillmarsh");
        return DiagnosticsExport(env);
    }

    QByteArray read(const QString& name)
    {
        QFile f(dir.filePath(name));
        // The marker tells a file that cannot be opened from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Lines the log facade received.
    QStringList facadeLines()
    {
        QStringList out;
        for (const LogStore::Entry& e : LogStore::shared().entries()) {
            if (e.category == QLatin1String("Logger"))
                out.append(e.message);
        }
        return out;
    }

    // Computes the expected head of a log export from the machine running the test: a version and
    // build line, then seven facts on a line each. A fact that is absent or empty appears as "_",
    // so the number of lines stays the same.
    static QString header()
    {
        const auto fact = [](const std::optional<QString>& v) { return v && !v->isEmpty() ? *v : QStringLiteral("_"); };
        const LocaleInfo locale = currentLocaleInfo();
        const OperatingSystemInfo os = operatingSystemInfo();
        return bundleInfoValue(QStringLiteral("CFBundleShortVersionString")) + QStringLiteral(" build ")
               + bundleInfoValue(QStringLiteral("CFBundleVersion")) + QStringLiteral("\n")
               + QStringList{fact(deviceModel()), fact(os.name),         fact(os.version),     fact(locale.country),
                             fact(locale.region), fact(locale.language), fact(locale.currency)}
                     .join(QLatin1Char('\n'));
    }
};
} // namespace

TEST_F(ExportFixture, LogsExportTheLastFiveMinutesOfTheProgramsOwnLines)
{
    logs.append({kNow.addSecs(-400), QStringLiteral("Logger"), QString(), QStringLiteral("too old")});
    // Inside the five minutes when the chooser opens, but 310 seconds old once the clock has moved
    // on by 20, so it is left out. The next one is then 299 seconds old and stays in.
    logs.append({kNow.addSecs(-290), QStringLiteral("Logger"), QString(), QStringLiteral("before the window")});
    logs.append({kNow.addSecs(-279), QStringLiteral("Logger"), QString(), QStringLiteral("Migration finished.")});
    // Recent enough, but dropped for its category: lines from Qt are not the program's own.
    logs.append({kNow.addSecs(-200), QStringLiteral("Qt"), QStringLiteral("Warning"), QStringLiteral("qt noise")});
    logs.append({kNow.addMSecs(-1500), QStringLiteral("App"), QStringLiteral("Debug"),
                 QStringLiteral("applicationDidFinishLaunching")});

    exporter().exportLogs();
    EXPECT_EQ(chooser->lastSaveChoice.title, QStringLiteral("Save Logs"));
    EXPECT_EQ(chooser->lastSaveChoice.message, QStringLiteral("Choose a location to save your app logs."));
    // The name is fixed when the chooser opens, so the later move of the clock does not show in
    // it.
    EXPECT_EQ(chooser->lastSaveChoice.suggestedName, QStringLiteral("quillmarsh_logs_20260314_093005.txt"));
    EXPECT_EQ(chooser->lastSaveChoice.nameFilters, QStringList{QStringLiteral("Text files (*.txt)")});

    now = kNow.addSecs(20); // the window is counted back from the confirmation
    chooser->answerSave(dir.filePath(QStringLiteral("out.txt")));
    // The stamps follow from the offsets: 279 seconds before 09:30:05 is 09:25:26, and 1.5 seconds
    // before it is 09:30:03.500. The level "Debug" is not written, and no line break follows the
    // last entry.
    const QByteArray expected = (header() + QStringLiteral("\n\n---------\n\n")
                                 + QStringLiteral("[2026-03-14 09:25:26.000] [com.hollowreed.Quillmarsh] [Logger] "
                                                  "Migration finished.\n"
                                                  "[2026-03-14 09:30:03.500] [com.hollowreed.Quillmarsh] [App] "
                                                  "applicationDidFinishLaunching"))
                                    .toUtf8();
    EXPECT_EQ(read(QStringLiteral("out.txt")).toStdString(), expected.toStdString());
    EXPECT_EQ(facadeLines(),
              QStringList{QStringLiteral("Logs saved successfully to ") + dir.filePath(QStringLiteral("out.txt"))});
}

TEST_F(ExportFixture, AnEmptyLogEndsWithTheSeparator)
{
    exporter().exportLogs();
    chooser->answerSave(dir.filePath(QStringLiteral("empty.txt")));
    // Having no lines is not an error: the head and the separator are still written.
    EXPECT_EQ(read(QStringLiteral("empty.txt")), (header() + QStringLiteral("\n\n---------\n\n")).toUtf8());
}

TEST_F(ExportFixture, CancellingEitherExportWritesAndSaysNothing)
{
    // Makes the settings file exist. Without it the config export would report an error instead of
    // opening the chooser, and there would be nothing to cancel.
    settings->setValue(QStringLiteral("playSounds"), false);
    exporter().exportLogs();
    chooser->answerSave(std::nullopt);
    exporter().exportConfig();
    chooser->answerSave(std::nullopt);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.txt"), QStringLiteral("*.plist")}).isEmpty());
    EXPECT_TRUE(facadeLines().isEmpty());
}

TEST_F(ExportFixture, ConfigurationIsWrittenAsAPropertyListReadBeforeTheChooserOpens)
{
    // The values cover each kind of element expected below: boolean, integer, real, bytes, string,
    // list and map. The integer 0 must stay an integer and not turn into false.
    settings->setValue(QStringLiteral("playSounds"), false);
    settings->setValue(QStringLiteral("defaultAction"), 0);
    settings->setValue(QStringLiteral("showSubdirectoriesMenuTimeout"), 1.5);
    // The ampersand in this key must come out escaped, and the two bytes "bm" as base64, "Ym0=".
    settings->setValue(QStringLiteral("bd_file:///home/u/A&B/"), QByteArray("bm"));
    settings->setValue(QStringLiteral("tc"), QStringLiteral("{\"tiles\":[]}"));
    settings->setValue(QStringLiteral("list"), QVariantList{QStringLiteral("a"), true});
    settings->setValue(QStringLiteral("nested"), QVariantMap{{QStringLiteral("k"), 2}});

    exporter().exportConfig();
    EXPECT_EQ(chooser->lastSaveChoice.title, QStringLiteral("Save Config"));
    EXPECT_EQ(chooser->lastSaveChoice.message, QStringLiteral("Choose a location to save your app config."));
    EXPECT_EQ(chooser->lastSaveChoice.suggestedName, QStringLiteral("quillmarsh_config_20260314_093005.plist"));
    EXPECT_EQ(chooser->lastSaveChoice.nameFilters, QStringList{QStringLiteral("Text files (*.plist)")});
    settings->setValue(QStringLiteral("playSounds"), true); // after the chooser opened: not exported
    chooser->answerSave(dir.filePath(QStringLiteral("config.plist")));

    // Keys are expected in sorted order, not in the order they were set, and nested values one tab
    // deeper than their container. playSounds is still false, as it was when the chooser opened.
    EXPECT_EQ(read(QStringLiteral("config.plist")).toStdString(),
              std::string(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<plist version=\"1.0\">\n"
                                     "\t<dict>\n"
                                     "\t\t<key>bd_file:///home/u/A&amp;B/</key>\n"
                                     "\t\t<data>Ym0=</data>\n"
                                     "\t\t<key>defaultAction</key>\n"
                                     "\t\t<integer>0</integer>\n"
                                     "\t\t<key>list</key>\n"
                                     "\t\t<array>\n"
                                     "\t\t\t<string>a</string>\n"
                                     "\t\t\t<true/>\n"
                                     "\t\t</array>\n"
                                     "\t\t<key>nested</key>\n"
                                     "\t\t<dict>\n"
                                     "\t\t\t<key>k</key>\n"
                                     "\t\t\t<integer>2</integer>\n"
                                     "\t\t</dict>\n"
                                     "\t\t<key>playSounds</key>\n"
                                     "\t\t<false/>\n"
                                     "\t\t<key>showSubdirectoriesMenuTimeout</key>\n"
                                     "\t\t<real>1.5</real>\n"
                                     "\t\t<key>tc</key>\n"
                                     "\t\t<string>{&quot;tiles&quot;:[]}</string>\n"
                                     "\t</dict>\n"
                                     "</plist>\n")));
    EXPECT_EQ(facadeLines(), QStringList{QStringLiteral("Logs saved successfully to ")
                                         + dir.filePath(QStringLiteral("config.plist"))});
}

TEST_F(ExportFixture, AMissingSettingsFileIsReportedAndOpensNoChooser)
{
    // No value was set, so the settings file does not exist yet.
    exporter().exportConfig();
    EXPECT_FALSE(chooser->pendingSave);
    const QStringList lines = facadeLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error exporting UserDefaults plist: ")));
}

TEST_F(ExportFixture, AnUnwritablePlaceIsReportedAsAFailure)
{
    exporter().exportLogs();
    // The folders on this path do not exist, and the export must not create them. The failure can
    // only show after the answer, because nothing is written before it.
    chooser->answerSave(dir.filePath(QStringLiteral("no/such/folder/out.txt")));
    const QStringList lines = facadeLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Failed to access or save logs: ")));
}

// A run as root exporting into a user's folder writes as that user could: a link the user put at the chosen name
// leads neither to root's own file nor to another user's, and nothing appears beside them.
TEST_F(ExportFixture, ARunAsRootNeverWritesThroughALinkTheUserPlanted)
{
    PlantedLinks planted;
    if (!planted.ready())
        GTEST_SKIP() << "a run as root on another user's folder needs root";
    // The folder now belongs to a user other than the one running the test, which is the situation
    // in which the export must act with the owner's rights.
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 1001, 1001), 0);
    // Taken once, before any export, so every pass is compared with the untouched state.
    const std::string before = planted.snapshot();
    for (const QString& target : planted.targets()) {
        SCOPED_TRACE(qPrintable(target));
        const QString chosen = dir.filePath(QStringLiteral("quillmarsh_logs.txt"));
        // Removes the link left by the previous pass, not the file it points to; QFile::link fails
        // if the name is still taken.
        QFile::remove(chosen);
        ASSERT_TRUE(QFile::link(target, chosen));
        // Each pass expects exactly one line, so the previous pass's report has to go first.
        LogStore::shared().clear();
        exporter().exportLogs();
        chooser->answerSave(chosen);
        EXPECT_EQ(planted.snapshot(), before);
        const QStringList lines = facadeLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Failed to access or save logs: "))) << qPrintable(lines[0]);
    }
}

// Export Config reads the settings file at once, whatever stands in its place: a named pipe (which an open for reading
// would wait on until something writes to it) or a device there is refused with a message, and no chooser opens.
TEST_F(ExportFixture, ANamedPipeOrADeviceInTheSettingsFilesPlaceIsRefusedWithoutWaiting)
{
    const QString file = settings->filePath();
    // mkfifo takes a native path, so the name is encoded once here.
    const QByteArray name = QFile::encodeName(file);
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* said;
    } cases[] = {
        {"a named pipe", [&] { return ::mkfifo(name.constData(), 0600) == 0; }, "is a named pipe, not a file"},
        {"a link to a device", [&] { return QFile::link(QStringLiteral("/dev/zero"), file); }, "is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away what the previous pass put there; in the first pass there may be nothing to
        // remove, so the result is not checked.
        QFile::remove(file);
        ASSERT_TRUE(c.make());
        LogStore::shared().clear();
        // Runs on its own thread so that an export stuck in opening the pipe cannot hold up the
        // test itself. The thread uses the fixture by reference, and the future of std::async
        // waits for it on destruction, so it cannot outlive the fixture.
        auto exported = std::async(std::launch::async, [&] { exporter().exportConfig(); });
        if (exported.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            QFile writer(file); // lets the waiting open go on, so that the test can end
            writer.open(QIODevice::WriteOnly);
            exported.wait();
            FAIL() << "Export Config waits on what stands in the settings file's place";
        }
        EXPECT_FALSE(chooser->pendingSave);
        const QStringList lines = facadeLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error exporting UserDefaults plist: ")))
            << qPrintable(lines[0]);
        // The message must name the kind of thing found, which tells this refusal from an ordinary
        // read error.
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.said))) << qPrintable(lines[0]);
    }
}

// A run as root exports the settings file of a user's folder only as that user could read it: a link the user put in
// its place, to another user's private file or to a file only root may read, is not read and opens no chooser.
TEST_F(ExportFixture, ARunAsRootReadsTheSettingsFileOnlyWithTheUsersRights)
{
    PlantedLinks planted;
    if (!planted.ready())
        GTEST_SKIP() << "a run as root on another user's folder needs root";
    QTemporaryDir roots; // 0700, root's
    const QString rootOnly = roots.filePath(QStringLiteral("root-only.json"));
    {
        QFile f(rootOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written in the form of a settings file, so that an export which did read it would have
        // no reason to complain about its contents.
        f.write("{\"format\":1,\"values\":{}}");
    }
    // Leaves the file readable by its owner, root, alone.
    ASSERT_EQ(::chmod(QFile::encodeName(rootOnly).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 1001, 1001), 0);
    for (const QString& target : {planted.othersFile(), rootOnly}) {
        SCOPED_TRACE(qPrintable(target));
        // The store was made in SetUp(), before the link is in place, so the export has to meet
        // the link when it reads the file itself.
        QFile::remove(settings->filePath());
        ASSERT_TRUE(QFile::link(target, settings->filePath()));
        LogStore::shared().clear();
        exporter().exportConfig();
        EXPECT_FALSE(chooser->pendingSave) << "the file was read with root's rights";
        const QStringList lines = facadeLines();
        ASSERT_EQ(lines.size(), 1);
        // The reason is checked too: a refusal because the file was missing or malformed would not
        // show that the rights were applied.
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Permission denied"))) << qPrintable(lines[0]);
    }
}
