// How responsive the GUI thread stays while a script tile's script floods its output: the script launcher the program
// uses starts `yes` (no pause between writes) and a 10 ms timer of the GUI thread records how late each tick fires,
// for a few seconds. The peer, in the same run and in turns with it, is the same launcher running a script that writes
// nothing. Prints the worst and 99th percentile lateness of both, their ratio, and the CPU time this process spent.
//
//   script_flood_bench [SECONDS_PER_ROUND]   (default 3; a fraction such as 0.2 is taken too)
#include "GuiLateness.h"

#include "Platform/Linux/QProcessScriptLauncher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kRounds = 3;

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Round {
    GuiLateness lateness;
    double cpu = 0;
};

// Runs `command` through the launcher for `ms` with the ticks recorded, then kills it. False when it did not start.
bool run(QProcessScriptLauncher& launcher, const QString& command, int ms, Round& round, const QString& pidFile)
{
    QString error;
    if (!launcher.launch(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; exec ") + command, pidFile},
                         &error)) {
        std::fprintf(stderr, "script_flood_bench: launch failed: %s\n", qPrintable(error));
        return false;
    }
    const double before = cpuSeconds();
    round.lateness.start();
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
    round.lateness.stop();
    round.cpu += cpuSeconds() - before;
    QFile file(pidFile);
    if (file.open(QIODevice::ReadOnly))
        ::kill(static_cast<pid_t>(file.readAll().trimmed().toLongLong()), SIGKILL);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int ms = argc > 1 ? int(QByteArray(argv[1]).toDouble() * 1000) : 3000;
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    QProcessScriptLauncher launcher;
    Round flood;
    Round quiet;
    for (int i = 0; i < kRounds; ++i) {
        if (!run(launcher, QStringLiteral("sleep 60"), ms, quiet, pidFile)
            || !run(launcher, QStringLiteral("yes flood"), ms, flood, pidFile))
            return 1;
    }
    std::printf("\n| figure | flooding script | quiet script (peer) | ratio |\n|---|---|---|---|\n"
                "| GUI timer ticks | %zu | %zu | |\n"
                "| worst lateness (ms) | %.2f | %.2f | %.2f |\n"
                "| 99th percentile lateness (ms) | %.2f | %.2f | %.2f |\n"
                "| CPU time of the program (s) | %.2f | %.2f | |\n"
                "target: worst lateness while flooding < 50 ms\n",
                flood.lateness.lateMs().size(), quiet.lateness.lateMs().size(), flood.lateness.worst(),
                quiet.lateness.worst(), flood.lateness.worst() / std::max(0.01, quiet.lateness.worst()),
                flood.lateness.percentileMs(0.99), quiet.lateness.percentileMs(0.99),
                flood.lateness.percentileMs(0.99) / std::max(0.01, quiet.lateness.percentileMs(0.99)), flood.cpu,
                quiet.cpu);
    return 0;
}
