// Resident memory of the program's job list as jobs of many files finish one after another, as a session of drops
// would leave it: every job stays in the list (with what its row shows) for the life of the process.
//   job_memory SRC_FOLDER WORK_DIR [JOBS]
// Copies SRC_FOLDER into WORK_DIR JOBS times (default 10), each job into a fresh folder that is removed again once
// the job is done, and prints the resident memory after each job; then the growth from the first job to the last
// against the goal (20 MB for ten jobs of 20,000 files).
#include "Transfer/TransferJobs.h"
#include "Transfer/TransferWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace {

// VmRSS of this process in MB, read from /proc.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: job_memory SRC_FOLDER WORK_DIR [JOBS]\n");
        return 2;
    }
    const QString source = QDir::cleanPath(QFileInfo(args[0]).absoluteFilePath());
    const QString work = QDir::cleanPath(QFileInfo(args[1]).absoluteFilePath());
    const int jobs = args.value(2, QStringLiteral("10")).toInt();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work + QStringLiteral("/profile")));

    TransferJobs list;
    QList<double> after;
    for (int i = 0; i < jobs; ++i) {
        const QString destination = work + QStringLiteral("/out");
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        const StartedTransfer started =
            list.startTransfer({source}, destination + QLatin1Char('/'), QUuid(), DragOperation::copy,
                               TransferWorkerValidationType::Size, TransferPlacement::front);
        bool finished = false;
        QObject::connect(started.worker, &TransferWorker::statusChanged, &app,
                         [&finished](TransferWorkerStatus s) { finished = s == TransferWorkerStatus::Finished; });
        while (!finished || !started.result.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        if (started.worker->result() != TransferWorkerResult::Done) {
            std::fprintf(stderr, "job %d ended %s\n", i + 1, qPrintable(caseName(started.worker->result())));
            return 1;
        }
        QDir(destination).removeRecursively();
        after.append(residentMB());
        std::printf("after job %2d (%lld items): %.1f MB resident\n", i + 1,
                    static_cast<long long>(started.worker->totalNrOfFiles()), after.last());
    }
    const double growth = after.last() - after.first();
    std::printf("job memory: %.1f MB after 1 job, %.1f MB after %d, growth %.1f MB (goal: within 20 MB)\n",
                after.first(), after.last(), jobs, growth);
    return 0;
}
