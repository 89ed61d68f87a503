#pragma once

#include "Platform/LogStore.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// Mirrors the process's log lines on stderr, which a terminal shows and a desktop session's journal collects.
// Warnings and errors always go there; the routine lines only while the logging category "quillmarsh" is enabled
// for them (QT_LOGGING_RULES="quillmarsh.debug=true" for every line, "quillmarsh.info=true" for Info and above).
class ConsoleLog {
public:
    ConsoleLog() = delete;

    static const QLoggingCategory& category();
    // Whether a line of `level` ("Trace", "Debug", "Info", "Warning", "Error", "Critical", "Fatal"; empty for a
    // plain routine line) goes to stderr.
    static bool shows(const QString& level);
    // The line as written: "quillmarsh: Warning [Category] message\n", every control character of the message written
    // out as an escape (\n, \e, \x07, ...), so that one entry is one line and nothing in it acts on the
    // terminal.
    static QByteArray line(const LogStore::Entry& entry);
    // Writes the entry to stderr when shows() says so; one write per line, so threads do not interleave.
    static void write(const LogStore::Entry& entry);
};
