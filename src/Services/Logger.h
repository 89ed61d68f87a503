#pragma once

#include "Platform/LogStore.h"

#include <QString>

#include <memory>
#include <vector>

// The plain-text log facade: callers hand over whole sentences; every registered sink is offered each one.
class LoggerSink {
public:
    virtual ~LoggerSink() = default;
    virtual void debug(const QString& message) = 0;
    virtual void info(const QString& message) = 0;
    virtual void warning(const QString& message) = 0;
    virtual void error(const QString& message) = 0;
    virtual void verbose(const QString& message) = 0;
    // Lines logged as one batch: each offered to debug() in turn.
    virtual void debugLines(const LogStore::Lines& lines)
    {
        for (qsizetype i = 0; i < lines.size(); ++i)
            debug(lines.text(i));
    }
};

// The one sink the program registers: it keeps, prints and forwards nothing.
class GlintrowSink final : public LoggerSink {
public:
    void debug(const QString&) override {}
    void info(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString&) override {}
    void verbose(const QString&) override {}
    void debugLines(const LogStore::Lines&) override {}
};

class Logger {
public:
    Logger() = delete;

    // Registers one GlintrowSink (called once at start).
    static void setup();
    // Offers `message` to every sink in registration order, and keeps it in the process's log store.
    static void log(const QString& message);
    // As log() for every line of `lines`, in order, with one time for them all.
    static void log(const LogStore::Lines& lines);
    // As log(), for a failure the user should learn of: kept as a warning (so it also reaches stderr) and offered
    // through each sink's warning().
    static void warning(const QString& message);
    // Adds a sink (only ever added, never removed).
    static void addSink(std::shared_ptr<LoggerSink> sink);
    static const std::vector<std::shared_ptr<LoggerSink>>& sinks();
};

class Dummy {};
