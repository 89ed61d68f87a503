#pragma once

#include "Platform/ScriptLauncher.h"

#include <QtGlobal>

// Launches through QProcess on the GUI thread. Each process's standard output and error are read as they come and
// logged at Debug, at most `outputLimit` bytes per process (the rest is read and dropped, so the program never
// blocks on a full pipe); its end is logged with its exit status and the QProcess is deleted.
class QProcessScriptLauncher final : public ScriptLauncher {
public:
    explicit QProcessScriptLauncher(qint64 outputLimit = 16 * 1024) : m_outputLimit(outputLimit) {}
    bool launch(const QString& program, const QStringList& arguments, QString* error) override;

private:
    qint64 m_outputLimit;
};
