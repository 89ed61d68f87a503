#pragma once

#include "Platform/ScriptLauncher.h"

#include <QObject>
#include <QtGlobal>

#include <memory>
#include <vector>

class QProcess;
class QSocketNotifier;

// Launches through QProcess on the GUI thread, each program in a session of its own (setsid): it outlives this
// program, and a Ctrl+C or hang-up meant for this program does not reach it. Its standard output and error share one
// pipe that is read as output comes and logged at Debug, at most `outputLimit` bytes per program; once that is spent,
// the pipe passes to a small drain of its own session that reads the rest into nowhere, off the GUI thread, so the
// program never blocks on a full pipe. Its end is logged with its exit status and it is reaped.
//
// When this program quits (or the launcher goes), the programs still running are left running: nothing kills them,
// and each output pipe still open passes to a drain as well, so a late write never fails. Neither a program nor a
// drain holds any file of this program's but the output pipe and the null device it is given: not its standard error,
// and no descriptor it inherited from whatever started it (a pipe its caller waits on to close).
class QProcessScriptLauncher final : public QObject, public ScriptLauncher {
    Q_OBJECT
public:
    explicit QProcessScriptLauncher(qint64 outputLimit = 16 * 1024, QObject* parent = nullptr);
    ~QProcessScriptLauncher() override;

    bool launch(const QString& program, const QStringList& arguments, QString* error) override;

    // Lets go of every program still running and hands its output over to the drain (done when the program quits).
    void releaseRunning();
    // Programs started whose end or output is still awaited.
    int pendingCount() const { return static_cast<int>(m_runs.size()); }

private:
    struct Run;
    void readOutput(Run* run);
    void finished(Run* run, int exitCode, bool crashed);
    void closeOutput(Run* run);
    // Hands the output pipe to a drain and lets go of it.
    void drainOutput(Run* run);
    void forgetIfDone(Run* run);

    qint64 m_outputLimit;
    std::vector<std::unique_ptr<Run>> m_runs;
};
