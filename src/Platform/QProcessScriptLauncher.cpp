#include "Platform/QProcessScriptLauncher.h"

#include "Platform/LogStore.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>

namespace {

void logLine(const QString& message)
{
    LogStore::shared().append(QStringLiteral("Script"), message, QStringLiteral("Debug"));
}

// Reads what one channel has and logs it while the process's budget lasts.
void drain(QProcess* process, QProcess::ProcessChannel channel, const QString& name, qint64* budget)
{
    process->setReadChannel(channel);
    const QByteArray data = process->readAll();
    if (data.isEmpty() || *budget <= 0)
        return;
    const QByteArray kept = data.left(*budget);
    *budget -= kept.size();
    QString text = QString::fromUtf8(kept);
    if (kept.size() < data.size() || *budget <= 0)
        text += QStringLiteral(" [further output not logged]");
    logLine(QStringLiteral("Script %1 (pid %2): %3").arg(name).arg(process->processId()).arg(text));
}

} // namespace

bool QProcessScriptLauncher::launch(const QString& program, const QStringList& arguments, QString* error)
{
    // Parented to the application so that a process still running at quit is ended with it, not leaked.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);

    auto budget = std::make_shared<qint64>(m_outputLimit);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, budget] {
        drain(process, QProcess::StandardOutput, QStringLiteral("output"), budget.get());
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, budget] {
        drain(process, QProcess::StandardError, QStringLiteral("error output"), budget.get());
    });
    QObject::connect(
        process, &QProcess::finished, process, [process, budget](int exitCode, QProcess::ExitStatus status) {
            drain(process, QProcess::StandardOutput, QStringLiteral("output"), budget.get());
            drain(process, QProcess::StandardError, QStringLiteral("error output"), budget.get());
            logLine(status == QProcess::NormalExit ? QStringLiteral("Script ended with exit code %1").arg(exitCode)
                                                   : QStringLiteral("Script ended by a signal"));
            process->deleteLater();
        });

    process->start(QIODevice::ReadOnly);
    // Unix reports a failed exec at once through the start pipe: this does not wait for the script itself.
    if (!process->waitForStarted(10000)) {
        if (error)
            *error = process->errorString();
        process->deleteLater();
        return false;
    }
    logLine(QStringLiteral("Script started (pid %1)").arg(process->processId()));
    return true;
}
