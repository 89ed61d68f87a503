#pragma once

#include <QString>
#include <QStringList>

// Starts a program for a script tile, with an argument list handed over as it stands (no shell parses it, so no
// file name can change what runs). The program reads nothing (its standard input is the null device), its output is
// kept in the log, and it is reaped when it ends; nobody waits for it.
class ScriptLauncher {
public:
    virtual ~ScriptLauncher() = default;
    // Answers whether the program started; when it did not, `error` says why.
    virtual bool launch(const QString& program, const QStringList& arguments, QString* error) = 0;
};
