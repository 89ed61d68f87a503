#include "Platform/MainBundle.h"
#include "QuillApp/PlatformPlugins.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program started with `arguments` and no display at all.
ProgramRun runWithoutDisplay(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILL_BINARY), arguments);
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
}

// Without any display the program says so and exits, rather than aborting inside the toolkit.
TEST(ProgramStart, WithoutADisplayExitsWithAClearMessage)
{
    const ProgramRun run = runWithoutDisplay({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("no display was found"));
    EXPECT_TRUE(run.out.isEmpty());
}

// The command line is answered before the display is needed; what is no request to answer starts the program (here:
// its display message). Qt's own options are left to Qt, and a word that is no option is refused as a mistake.
TEST(ProgramStart, AnswersItsCommandLineBeforeLookingForADisplay)
{
    // The version in full, as the package and the manual page give it.
    const QByteArray version = releaseVersion().toUtf8();
    ASSERT_EQ(version.count('.'), 2) << version.data();
    const struct {
        QStringList arguments;
        int exitCode;
        QByteArray out; // expected in standard output ("" for none at all)
        QByteArray err; // expected in standard error ("" for none at all)
    } cases[] = {
        {{"--help"}, 0, "Usage: quillmarsh [options]", ""},
        {{"-h"}, 0, "-v, --version", ""},
        {{"--uitest", "--help"}, 0, "Usage: quillmarsh", ""},
        {{"--version"}, 0, "Quillmarsh " + version + "\n", ""},
        {{"-v"}, 0, "Quillmarsh " + version + "\n", ""},
        {{"--bogus"}, 2, "", "quillmarsh: Unknown option 'bogus'.\nTry 'quillmarsh --help' for more information."},
        {{"--help", "--bogus"}, 2, "", "Unknown option 'bogus'."},
        {{"--uitest"}, 1, "", "no display was found"},
        {{"--uitest", "--uitest"}, 1, "", "no display was found"},
        {{"help"}, 2, "", "quillmarsh: Unexpected argument 'help'.\nTry 'quillmarsh --help' for more information."},
        {{"--uitest", "some-file.txt"}, 2, "", "Unexpected argument 'some-file.txt'."},
        {{"-platform", "offscreen", "--version"}, 0, "Quillmarsh " + version + "\n", ""},
        {{"--platform", "offscreen", "-style", "fusion", "-stylesheet=a.qss", "-reverse", "--help"}, 0, "Usage:", ""},
        {{"-platform", "offscreen", "--bogus"}, 2, "", "Unknown option 'bogus'."},
        {{"-platform"}, 2, "", "quillmarsh: Missing value after '-platform'.\nTry 'quillmarsh --help'"},
        // An option where a value belongs is no value, but the negative offsets of a window geometry.
        {{"-platform", "--version"}, 2, "", "quillmarsh: Missing value after '-platform'.\nTry 'quillmarsh --help'"},
        {{"-style", "-v"}, 2, "", "Missing value after '-style'."},
        {{"-geometry", "-0-0", "--uitest"}, 1, "", "no display was found"},
        {{"--uitest", "--style"}, 2, "", "Missing value after '--style'."},
        {{"-display", ":4021", "-name", "quill"}, 1, "", "cannot reach the display \":4021\""},
        // A long option given one dash is named as given, with the one meant, not letter by letter.
        {{"-version"},
         2,
         "",
         "quillmarsh: Unknown option '-version'. Did you mean '--version'?\nTry 'quillmarsh --help'"},
        {{"-help"}, 2, "", "quillmarsh: Unknown option '-help'. Did you mean '--help'?\nTry 'quillmarsh --help'"},
        {{"-vh"}, 0, "Usage: quillmarsh", ""},
        {{"-vx"}, 2, "", "quillmarsh: Unknown option '-vx'.\nTry 'quillmarsh --help'"},
        // A platform no plugin answers to is refused with those there are, before Qt would abort on it.
        {{"-platform", "bogus"},
         2,
         "",
         "quillmarsh: No platform plugin 'bogus' for '-platform'. The platforms available"},
        {{"-platform", "bogus"}, 2, "", "offscreen, "},
        {{"-platform", ""}, 2, "", "quillmarsh: No platform plugin '' for '-platform'."},
    };
    for (const auto& c : cases) {
        const QString label = c.arguments.join(QLatin1Char(' '));
        const ProgramRun run = runWithoutDisplay(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(label);
        EXPECT_TRUE(c.out.isEmpty() ? run.out.isEmpty() : run.out.contains(c.out))
            << qPrintable(label) << run.out.data();
        EXPECT_TRUE(c.err.isEmpty() ? run.err.isEmpty() : run.err.contains(c.err))
            << qPrintable(label) << run.err.data();
        // No message about a display where the display was not looked for (a platform named "...display" aside).
        EXPECT_FALSE(c.exitCode != 1 && (run.err.contains("no display") || run.err.contains("the display")))
            << qPrintable(label);
    }
}

// "-platform" takes names with arguments, several tried in turn, in any case, as Qt reads it; the plugins found are
// those Qt has, read without loading them.
TEST(ProgramStart, APlatformIsNamedAsQtReadsTheName)
{
    const QStringList available = platformPluginNames(QString());
    EXPECT_TRUE(available.contains(QStringLiteral("offscreen"))) << available.join(' ').toStdString();
    EXPECT_TRUE(available.contains(QStringLiteral("xcb"))) << available.join(' ').toStdString();
    const struct {
        const char* request;
        bool named;
    } cases[] = {
        {"offscreen", true}, {"OffScreen", true}, {"xcb:nograb", true}, {"bogus;offscreen", true},
        {"bogus", false},    {"", false},         {";:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesAvailablePlatform(QString::fromLatin1(c.request), available), c.named) << c.request;
}

// "-platform offscreen" runs the whole program without any display: it starts, keeps its settings and ends on
// SIGTERM as from a log-out.
TEST(ProgramStart, RunsOnThePlatformItsCommandLineChose)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILL_BINARY), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted(20000));
    // The first run stores the version it showed its panel for: the program is up.
    const QString settings = home.filePath(QStringLiteral("config/quillmarsh/com.hollowreed.Quillmarsh.json"));
    const bool up =
        waitUntil([&] { return QFileInfo::exists(settings) || program.state() == QProcess::NotRunning; }, 20000);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_TRUE(up);
    EXPECT_TRUE(QFileInfo::exists(settings)) << program.readAllStandardError().constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
