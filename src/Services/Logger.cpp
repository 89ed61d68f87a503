#include "Services/Logger.h"

#include "Platform/LogStore.h"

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
} // namespace

void Logger::setup()
{
    addSink(std::make_shared<GlintrowSink>());
}

void Logger::addSink(std::shared_ptr<LoggerSink> sink)
{
    QMutexLocker lock(&sinksMutex());
    sinkList().push_back(std::move(sink));
}

const std::vector<std::shared_ptr<LoggerSink>>& Logger::sinks()
{
    return sinkList();
}

void Logger::log(const QString& message)
{
    LogStore::shared().append(QStringLiteral("Logger"), message);
    std::vector<std::shared_ptr<LoggerSink>> sinks;
    {
        QMutexLocker lock(&sinksMutex());
        sinks = sinkList();
    }
    for (const auto& sink : sinks)
        sink->debug(message);
}
