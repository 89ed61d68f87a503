#pragma once

#include "Platform/LogStore.h"
#include "Services/Logger.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>
#include <utility>

// Keeps every line handed to the log facade (registered once per process), for tests that check them.
class CapturingSink final : public LoggerSink {
public:
    static CapturingSink& shared()
    {
        static const std::shared_ptr<CapturingSink> sink = [] {
            auto s = std::make_shared<CapturingSink>();
            Logger::addSink(s);
            return s;
        }();
        return *sink;
    }
    void debug(const QString& m) override { add(m); }
    void info(const QString& m) override { add(m); }
    void warning(const QString& m) override { add(m); }
    void error(const QString& m) override { add(m); }
    void verbose(const QString& m) override { add(m); }

    // The lines kept so far, emptying the list.
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    void add(const QString& m)
    {
        QMutexLocker lock(&m_mutex);
        m_lines.append(m);
    }
    QMutex m_mutex;
    QStringList m_lines;
};

// The facade's lines as the process's log store holds them, oldest first.
inline QStringList loggerLines()
{
    QStringList out;
    for (const auto& e : LogStore::shared().entries())
        if (e.category == QLatin1String("Logger"))
            out << e.message;
    return out;
}
