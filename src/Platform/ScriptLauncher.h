#pragma once

#include <QString>
#include <QStringList>

// Starts a program for a script tile, with an argument list handed over as it stands (no shell parses it, so no
// file name can change what runs). The program runs in a session of its own and outlives this program; it reads
// nothing (its standard input is the null device), its output is kept in the log while this program runs, and it
// is reaped when it ends. Nobody waits for it.
class ScriptLauncher {
public:
    virtual ~ScriptLauncher() = default;
    // Answers whether the program started; when it did not, `error` says why.
    virtual bool launch(const QString& program, const QStringList& arguments, QString* error) = 0;
};
