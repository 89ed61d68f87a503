#include "Platform/Linux/QProcessScriptLauncher.h"
#include "Platform/LogStore.h"
#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace {

const QString shell = QStringLiteral("/bin/sh");

class QProcessScriptLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogStore::shared().clear();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("scripts"))));
        scriptPath = dir.filePath(QStringLiteral("scripts/tidy.sh"));
    }
    QTemporaryDir dir;
    QString scriptPath;
};

} // namespace

// One real launch: the arguments arrive unchanged, the script reads nothing, its output and exit status reach the
// log, and the process is reaped.
TEST_F(QProcessScriptLauncherTest, RealLaunchDeliversArgumentsUnchangedAndReapsTheProcess)
{
    const QString out = dir.filePath(QStringLiteral("args.out"));
    ASSERT_TRUE(writeFile(scriptPath, "printf '%s\\0' \"$@\" > \"$(dirname \"$0\")/../args.out\"\n"
                                      "if read -r line; then echo got-input; else echo no-input; fi\n"
                                      "echo complaint >&2\n"
                                      "exit 3\n"));
    const QStringList files = {dir.filePath(QStringLiteral("two  blanks $x ;'\".txt")),
                               dir.filePath(QStringLiteral("-rf")), dir.filePath(QStringLiteral("new\nline"))};

    QProcessScriptLauncher launcher;
    QString error;
    ASSERT_TRUE(launcher.launch(shell, QStringList{scriptPath} + files, &error)) << error.toStdString();

    ASSERT_TRUE(waitUntil([] { return logHas(QStringLiteral("Script ended with exit code 3")); }, 20000));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    QStringList received = QString::fromUtf8(result.readAll()).split(QChar(0));
    received.removeLast(); // after the last terminator
    EXPECT_EQ(received, files);
    EXPECT_TRUE(logHas(QStringLiteral("no-input")));
    EXPECT_TRUE(logHas(QStringLiteral("complaint")));

    // Reaped: no zombie is left under the pid the start was logged with.
    QString pid;
    for (const QString& m : logMessages()) {
        const auto match = QRegularExpression(QStringLiteral("Script started \\(pid (\\d+)\\)")).match(m);
        if (match.hasMatch())
            pid = match.captured(1);
    }
    ASSERT_FALSE(pid.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + pid); }));
    EXPECT_TRUE(waitUntil([&] { return launcher.pendingCount() == 0; }));
}

// The program quits while the script runs: the script is not killed (its TERM trap stays quiet), runs in a session of
// its own, may still write output (flooding, even), and finishes on its own. Nothing of it reaches the program's
// stderr, and nothing holds that stderr, or a descriptor the program inherited from whatever started it, open once the
// program has gone (neither the script nor the drain of its output): a pipe from the program ends with it.
TEST_F(QProcessScriptLauncherTest, AScriptStillRunningWhenTheProgramQuitsFinishesOnItsOwn)
{
    ASSERT_TRUE(writeFile(scriptPath,
                          "trap 'touch \"$1/trapped\"; exit 1' TERM HUP INT\n"
                          "read -r pid comm state ppid pgrp session rest < /proc/$$/stat\n"
                          "echo \"$$ $session\" > \"$1/session\"\n"
                          "touch \"$1/ready\"\n"
                          "i=0; while [ ! -e \"$1/go\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                          "echo late output; echo late complaint >&2\n"
                          "head -c 20000000 /dev/zero\n"
                          "touch \"$1/finished\"\n"));
    // The program's stderr, and its descriptor 7, are a pipe whose reader ends only when every holder has closed it.
    QProcess program;
    program.start(shell, {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" 2>&1 7>&1 >/dev/null | wc -c"),
                          QStringLiteral(SCRIPT_QUIT_HELPER), dir.filePath(QStringLiteral("ready")), shell, scriptPath,
                          dir.path()});
    ASSERT_TRUE(program.waitForFinished(15000)) << "the program's stderr or descriptor 7 is still held";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.readAllStandardOutput().trimmed(), "0");

    QFile sessionFile(dir.filePath(QStringLiteral("session")));
    ASSERT_TRUE(sessionFile.open(QIODevice::ReadOnly));
    const QStringList ids = QString::fromUtf8(sessionFile.readAll()).simplified().split(QLatin1Char(' '));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], ids[1]) << "the script leads a session of its own";
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/") + ids[0])) << "the script outlived the program";

    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("go")), ""));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("finished"))); }, 10000));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("trapped"))));
}

// With the routine lines on stderr, what a script prints reaches it line by line, each marked as the script's and with
// its control characters written out: no terminal escape acts, and no line passes for one of the program's.
TEST_F(QProcessScriptLauncherTest, AScriptsOutputOnStderrIsMarkedLineByLineAndEscaped)
{
    ASSERT_TRUE(writeFile(scriptPath, "printf '\\033]0;owned\\007\\033[2J\\033[31mred\\r\\n'\n"
                                      "printf 'quillmarsh: Warning [Defaults] forged\\n50%%\\r100%%\\n'\n"));
    QLoggingCategory::setFilterRules(QStringLiteral("quillmarsh=true"));
    StderrCapture capture;
    QProcessScriptLauncher launcher;
    QString error;
    ASSERT_TRUE(launcher.launch(shell, {scriptPath}, &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([] { return logHas(QStringLiteral("Script ended with exit code 0")); }, 20000));
    const QByteArray out = capture.text();
    capture.restore();
    QLoggingCategory::setFilterRules(QString());

    EXPECT_FALSE(out.contains('\x1b') || out.contains('\x07') || out.contains('\r')) << out.constData();
    QList<QByteArray> scriptLines;
    for (const QByteArray& line : out.split('\n'))
        if (line.contains("Script output"))
            scriptLines.append(line.mid(line.indexOf("): ") + 3));
    EXPECT_EQ(scriptLines, (QList<QByteArray>{"\\e]0;owned\\x07\\e[2J\\e[31mred",
                                              "quillmarsh: Warning [Defaults] forged", "50%\\r100%"}))
        << out.constData();
    for (const QByteArray& line : out.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("quillmarsh: Debug [Script] ")) << line.constData();
}

namespace {
// What a descriptor link of /proc names ("pipe:[inode]" for a pipe).
QByteArray linkTarget(const QString& link)
{
    char target[256];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}
// The pipe behind a process's standard output.
QByteArray outputPipeOf(qint64 pid)
{
    return linkTarget(QStringLiteral("/proc/%1/fd/1").arg(pid));
}
bool thisProcessHolds(const QByteArray& pipe)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
        if (linkTarget(fds.filePath(fd)) == pipe)
            return true;
    return false;
}
} // namespace

// A script that writes without pause: once its log budget is spent, the program lets go of its output pipe (a drain
// reads it, off the GUI thread), and the script goes on running.
TEST_F(QProcessScriptLauncherTest, AFloodingScriptsOutputLeavesTheProgramOnceTheBudgetIsSpent)
{
    ASSERT_TRUE(writeFile(scriptPath, "exec yes flood\n"));
    QProcessScriptLauncher launcher(16 * 1024);
    QString error;
    ASSERT_TRUE(launcher.launch(shell, {scriptPath}, &error)) << error.toStdString();
    qint64 pid = 0;
    for (const QString& m : logMessages()) {
        const auto match = QRegularExpression(QStringLiteral("Script started \\(pid (\\d+)\\)")).match(m);
        if (match.hasMatch())
            pid = match.captured(1).toLongLong();
    }
    ASSERT_NE(pid, 0);
    const QByteArray pipe = outputPipeOf(pid);
    ASSERT_TRUE(pipe.startsWith("pipe:")) << pipe.constData();

    ASSERT_TRUE(waitUntil([] { return logHas(QStringLiteral("[further output not logged]")); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !thisProcessHolds(pipe); }, 2000));
    QThread::msleep(200);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) << "the script goes on";
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return launcher.pendingCount() == 0; }, 10000));
}

TEST_F(QProcessScriptLauncherTest, RealLaunchLogsOutputOnlyUpToItsLimitAndReportsAMissingProgram)
{
    ASSERT_TRUE(writeFile(scriptPath, "i=0; while [ $i -lt 200 ]; do printf '0123456789'; i=$((i+1)); done\n"));
    QProcessScriptLauncher launcher(64);
    QString error;
    ASSERT_TRUE(launcher.launch(shell, {scriptPath}, &error));
    ASSERT_TRUE(waitUntil([] { return logHas(QStringLiteral("Script ended with exit code 0")); }, 20000));
    qsizetype logged = 0;
    for (const QString& m : logMessages())
        logged += m.count(QStringLiteral("0123456789"));
    EXPECT_LE(logged, 7);
    EXPECT_TRUE(logHas(QStringLiteral("[further output not logged]")));

    EXPECT_FALSE(launcher.launch(dir.filePath(QStringLiteral("no-such-program")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
