// Runs one transfer job headless, as a drop on a folder tile would, with its progress published to the GUI thread's
// event loop and the destination reached through its bookmark, as the program does:
//   transfer_bench --copy|--move [--quiet] [--profile DIR] SRC... DEST
// Exits 0 when the job ends Done; prints the result and the job's report (unless --quiet).
// The destination's bookmark lives in a settings folder of the bench's own: DIR when given (the bookmark is stored
// there by the first run and read by every later one, so a timed run writes no settings, as a job of the running
// program does not), else a temporary folder removed at the end.
#include "Platform/Linux/LinuxBookmarks.h"
#include "Platform/PlatformServices.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/TransferPool.h"
#include "Transfer/TransferWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

class PrintingSink final : public LoggerSink {
public:
    explicit PrintingSink(bool quiet) : m_quiet(quiet) {}
    void debug(const QString& m) override { print(m); }
    void info(const QString& m) override { print(m); }
    void warning(const QString& m) override { print(m); }
    void error(const QString& m) override { print(m); }
    void verbose(const QString& m) override { print(m); }
    void debugLines(const LogStore::Lines& lines) override
    {
        if (!m_quiet)
            LoggerSink::debugLines(lines);
    }

private:
    void print(const QString& m)
    {
        if (!m_quiet)
            std::fprintf(stdout, "%s\n", m.toLocal8Bit().constData());
    }
    bool m_quiet;
};

int usage()
{
    std::fprintf(stderr, "usage: transfer_bench --copy|--move [--quiet] [--profile DIR] SRC... DEST\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    DragOperation operation = DragOperation::copy;
    bool quiet = false;
    QString profile;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString flag = args.takeFirst();
        if (flag == QLatin1String("--copy"))
            operation = DragOperation::copy;
        else if (flag == QLatin1String("--move"))
            operation = DragOperation::move;
        else if (flag == QLatin1String("--quiet"))
            quiet = true;
        else if (flag == QLatin1String("--profile") && !args.isEmpty())
            profile = args.takeFirst();
        else
            return usage();
    }
    if (args.size() < 2)
        return usage();
    const QString destination = QFileInfo(args.takeLast()).absoluteFilePath();
    QStringList sources;
    for (const QString& source : args)
        sources.append(QDir::cleanPath(QFileInfo(source).absoluteFilePath()));

    std::optional<QTemporaryDir> temporary;
    if (profile.isEmpty()) {
        temporary.emplace();
        if (!temporary->isValid()) {
            std::fprintf(stderr, "transfer_bench: no temporary settings folder: %s\n",
                         qPrintable(temporary->errorString()));
            return 2;
        }
        profile = temporary->path();
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QFileInfo(profile).absoluteFilePath()));
    platform().bookmarks = std::make_shared<LinuxBookmarks>();
    if (!Sandbox::shared().lookupLocalPath(QDir::cleanPath(destination)))
        Sandbox::shared().storeBookmark(QUrl::fromLocalFile(QDir::cleanPath(destination) + QLatin1Char('/')));

    Logger::addSink(std::make_shared<PrintingSink>(quiet));
    auto* job = new TransferWorker(&app);
    TransferWorkerResult result = TransferWorkerResult::None;
    job->transfer(sources, destination + QLatin1Char('/'), operation, TransferWorkerValidationType::Size)
        .then(&app, [&](TransferWorkerResult r) {
            result = r;
            // Queued: a job that ended before this was attached runs it at once, before the loop below is entered.
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    app.exec();
    std::fprintf(stdout, "result: %s (job %s), %lld items, %lld bytes\n", qPrintable(caseName(result)),
                 qPrintable(caseName(job->result())), static_cast<long long>(job->totalNrOfFiles()),
                 static_cast<long long>(job->totalProgressBytes()));
    return result == TransferWorkerResult::Done ? 0 : 1;
}
