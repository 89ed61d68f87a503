#pragma once

#include "Platform/LogStore.h"

#include <QFile>
#include <QStringList>

// The messages of the process's log store, oldest first.
inline QStringList logMessages()
{
    QStringList out;
    for (const auto& e : LogStore::shared().entries())
        out << e.message;
    return out;
}

// Whether any logged message contains `text`.
inline bool logHas(const QString& text)
{
    for (const QString& m : logMessages())
        if (m.contains(text))
            return true;
    return false;
}

// How many logged messages start with `start`.
inline int logLinesStartingWith(const QString& start)
{
    int n = 0;
    for (const QString& m : logMessages())
        n += m.startsWith(start) ? 1 : 0;
    return n;
}

// Writes `data` to a new file at `path`; whether all of it was written.
inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
