#pragma once

#include "Platform/DisplayCheck.h"

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line, read before anything needs the display or a running copy: `--help` and `--version`
// are answered on standard output, an unknown option or a stray argument on standard error, and each of them ends
// the program. Qt's own options ("-platform offscreen", "-display :1", "-style fusion" and the others every Qt
// program takes) are left to Qt, which reads them when the application starts, but for the name "-platform" gives:
// one that names no platform plugin Qt has is refused with the names it has. A long option given one dash
// ("-version") is named whole, with the option meant. Any other command line starts the program (the launch argument
// "--uitest" is read by the launch).
struct CommandLineAnswer {
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
};

// The answer to `arguments` (the program's own path first), or none when the program is to start.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments);

// Answers the process's command line: prints the answer and gives its exit status, or none when the program is to
// start.
std::optional<int> answerCommandLine(int argc, char** argv);

// The platform and the display that Qt's options on `arguments` chose.
DisplayChoice displayChoice(const QStringList& arguments);
QStringList commandLineArguments(int argc, char** argv);
