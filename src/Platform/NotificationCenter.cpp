/*
 * Broadcasts every post through one signal, and each observer's connection filters by name, so a
 * post costs one string comparison per observer.
 */
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>

NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter* center = [] {
        auto* created = new NotificationCenter;
        // The first caller may be a worker thread, whose affinity the object would otherwise keep.
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariant& object)
{
    Q_EMIT posted(name, object);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, QObject* context,
                                                    std::function<void(const QVariant&)> handler)
{
    // The default connection type runs the handler inside post() when posted from `context`'s
    // thread, otherwise queues it there.
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const QString& posted, const QVariant& object) {
                       if (posted == name)
                           handler(object);
                   });
}

#include "moc_NotificationCenter.cpp"
