#include "Transfer/TemporaryFiles.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

struct Registry {
    QMutex mutex;
    QSet<QByteArray> paths;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

void TemporaryFiles::add(const QByteArray& path)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.paths.insert(path);
}

void TemporaryFiles::remove(const QByteArray& path)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.paths.remove(path);
}

bool TemporaryFiles::contains(const QByteArray& path)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.paths.contains(path);
}
