#include "Platform/Linux/QProcessScriptLauncher.h"

#include "Platform/LogStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct QProcessScriptLauncher::Run {
    QProcess* process = nullptr; // no parent: deleting a QProcess whose program still runs would kill it
    qint64 pid = 0;
    int output = -1; // the read end of the program's output pipe; -1 once closed
    QSocketNotifier* notifier = nullptr;
    qint64 budget = 0;
    bool ended = false;
};

namespace {

void logLine(const QString& message)
{
    LogStore::shared().append(QStringLiteral("Script"), message, QStringLiteral("Debug"));
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Marks every descriptor from `first` up close-on-exec, so that the program about to be started holds none of them:
// whatever this program inherited (a pipe its caller waits on) or opened. Marked rather than closed, so that QProcess
// still hears through its own descriptor of a start that fails. Between fork and exec: async-signal-safe calls only.
void closeOnExecFrom(int first)
{
    if (::close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel without it (before 5.11): every descriptor that may be open.
    rlimit limit{};
    int end = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        end = static_cast<int>(qMin<rlim_t>(limit.rlim_cur, 1 << 20));
    for (int fd = first; fd < end; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Hands `fd` to a drain that reads it into nowhere: a shell of its own session puts a copy loop in the background and
// ends at once (so nothing is left for this program to reap); the loop reads the pipe until every writer has closed
// it, so a late write never fails. It holds nothing of this program's: its standard files are the null device. A
// fixed command: nothing from outside is in it.
bool startDrain(int fd, QString* error)
{
    // The drain reads blocking (the flag belongs to the pipe's open description, which it shares).
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 3);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char shell[] = "/bin/sh";
    char command[] = "-c";
    char loop[] = "cat <&3 >/dev/null &";
    char* argv[] = {shell, command, loop, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, shell, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = errnoText(rc);
        return false;
    }
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    return true;
}

} // namespace

QProcessScriptLauncher::QProcessScriptLauncher(qint64 outputLimit, QObject* parent)
    : QObject(parent), m_outputLimit(outputLimit)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &QProcessScriptLauncher::releaseRunning);
}

QProcessScriptLauncher::~QProcessScriptLauncher()
{
    releaseRunning();
}

bool QProcessScriptLauncher::launch(const QString& program, const QStringList& arguments, QString* error)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        if (error)
            *error = errnoText(errno);
        return false;
    }
    ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);

    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const int writeEnd = pipe[1];
    process->setChildProcessModifier([writeEnd] {
        // In the child between fork and exec: async-signal-safe calls only.
        ::setsid();
        ::dup2(writeEnd, STDOUT_FILENO);
        ::dup2(writeEnd, STDERR_FILENO);
        closeOnExecFrom(3);
    });
    process->start(QIODevice::ReadOnly);
    // Unix reports a failed exec at once through the start pipe: this does not wait for the program itself.
    const bool started = process->waitForStarted(10000);
    ::close(writeEnd);
    if (!started) {
        if (error)
            *error = process->errorString();
        delete process;
        ::close(pipe[0]);
        return false;
    }

    auto run = std::make_unique<Run>();
    Run* raw = run.get();
    raw->process = process;
    raw->pid = process->processId();
    raw->output = pipe[0];
    raw->budget = m_outputLimit;
    raw->notifier = new QSocketNotifier(raw->output, QSocketNotifier::Read, this);
    connect(raw->notifier, &QSocketNotifier::activated, this, [this, raw] { readOutput(raw); });
    connect(process, &QProcess::finished, this, [this, raw](int exitCode, QProcess::ExitStatus status) {
        finished(raw, exitCode, status == QProcess::CrashExit);
    });
    m_runs.push_back(std::move(run));
    logLine(QStringLiteral("Script started (pid %1)").arg(raw->pid));
    return true;
}

void QProcessScriptLauncher::readOutput(Run* run)
{
    if (run->output < 0)
        return;
    // One pass reads no more than the budget still takes, and one byte to know there is more: a program that writes
    // without pause never holds the GUI thread longer than that.
    QByteArray data;
    bool atEnd = false;
    char buffer[4096];
    while (data.size() <= run->budget) {
        const auto wanted = static_cast<size_t>(qMin<qint64>(sizeof buffer, run->budget + 1 - data.size()));
        const ssize_t n = ::read(run->output, buffer, wanted);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        atEnd = n == 0 || errno != EAGAIN;
        break;
    }
    if (!data.isEmpty() && run->budget > 0) {
        const QByteArray kept = data.left(run->budget);
        run->budget -= kept.size();
        // Each line of output is an entry of its own, marked as the script's, so that no line a script prints can
        // pass for one of this program's.
        QList<QByteArray> lines = kept.split('\n');
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        if (kept.size() < data.size() || run->budget <= 0)
            lines.last() += " [further output not logged]";
        for (QByteArray& line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            logLine(
                QStringLiteral("Script output (pid %1): %2").arg(QString::number(run->pid), QString::fromUtf8(line)));
        }
    }
    if (atEnd)
        closeOutput(run);
    else if (run->budget <= 0) {
        // The budget is spent: the rest is read off this thread, by the drain.
        drainOutput(run);
        forgetIfDone(run);
    }
}

void QProcessScriptLauncher::finished(Run* run, int exitCode, bool crashed)
{
    readOutput(run);
    logLine(crashed ? QStringLiteral("Script ended by a signal (pid %1)").arg(run->pid)
                    : QStringLiteral("Script ended with exit code %1 (pid %2)").arg(exitCode).arg(run->pid));
    run->ended = true;
    run->process->deleteLater();
    run->process = nullptr;
    forgetIfDone(run);
}

void QProcessScriptLauncher::closeOutput(Run* run)
{
    run->notifier->setEnabled(false);
    run->notifier->deleteLater();
    run->notifier = nullptr;
    ::close(run->output);
    run->output = -1;
    forgetIfDone(run);
}

void QProcessScriptLauncher::forgetIfDone(Run* run)
{
    // Done once the program has ended and whatever it started has closed its output too.
    if (!run->ended || run->output >= 0)
        return;
    std::erase_if(m_runs, [run](const std::unique_ptr<Run>& r) { return r.get() == run; });
}

void QProcessScriptLauncher::drainOutput(Run* run)
{
    run->notifier->setEnabled(false);
    run->notifier->deleteLater(); // this may run in its own signal
    run->notifier = nullptr;
    QString error;
    if (!startDrain(run->output, &error))
        logLine(QStringLiteral("The further output of the script (pid %1) cannot be read: %2")
                    .arg(QString::number(run->pid), error));
    ::close(run->output);
    run->output = -1;
}

void QProcessScriptLauncher::releaseRunning()
{
    for (const std::unique_ptr<Run>& run : m_runs) {
        if (run->output >= 0)
            drainOutput(run.get());
        if (run->process) {
            // Left running, and never deleted: that would kill the program.
            QObject::disconnect(run->process, nullptr, this, nullptr);
            logLine(QStringLiteral("Script (pid %1) keeps running on its own.").arg(run->pid));
        }
    }
    m_runs.clear();
}
