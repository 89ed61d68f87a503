#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line, read before anything needs the display or a running copy: `--help` and `--version`
// are answered on standard output, an unknown option on standard error, and each of them ends the program. Any other
// command line starts it (words that are not options are ignored, as is the launch argument "--uitest" here).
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
