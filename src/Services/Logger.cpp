#include "Services/Logger.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Registration happens at start on the GUI thread; a mutex keeps late registrations safe anyway.
QMutex& sinksMutex()
{
    static QMutex mutex;
    return mutex;
}
std::vector<std::shared_ptr<LoggerSink>>& sinkList()
{
    static std::vector<std::shared_ptr<LoggerSink>> list;
    return list;
}
// The sinks as one shared, unchanging list, replaced whole when a sink is added: a log call takes it without
// copying the list (a job's report logs a line per file).
std::shared_ptr<const std::vector<std::shared_ptr<LoggerSink>>>& sinkSnapshot()
{
    static std::shared_ptr<const std::vector<std::shared_ptr<LoggerSink>>> snapshot =
        std::make_shared<const std::vector<std::shared_ptr<LoggerSink>>>();
    return snapshot;
}
} // namespace

void Logger::setup()
{
    addSink(std::make_shared<GlintrowSink>());
}

void Logger::addSink(std::shared_ptr<LoggerSink> sink)
{
    QMutexLocker lock(&sinksMutex());
    sinkList().push_back(std::move(sink));
    sinkSnapshot() = std::make_shared<const std::vector<std::shared_ptr<LoggerSink>>>(sinkList());
}

const std::vector<std::shared_ptr<LoggerSink>>& Logger::sinks()
{
    return sinkList();
}

namespace {
std::shared_ptr<const std::vector<std::shared_ptr<LoggerSink>>> currentSinks()
{
    QMutexLocker lock(&sinksMutex());
    return sinkSnapshot();
}
} // namespace

void Logger::log(const QString& message)
{
    LogStore::shared().append(QStringLiteral("Logger"), message);
    for (const auto& sink : *currentSinks())
        sink->debug(message);
}

void Logger::log(const LogStore::Lines& lines)
{
    LogStore::shared().append(QStringLiteral("Logger"), lines);
    for (const auto& sink : *currentSinks())
        sink->debugLines(lines);
}

void Logger::warning(const QString& message)
{
    LogStore::shared().append(QStringLiteral("Logger"), message, QStringLiteral("Warning"));
    for (const auto& sink : *currentSinks())
        sink->warning(message);
}
