#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// Names of the notifications posted inside the program.
namespace Notifications {
inline const QString openSettings = QStringLiteral("com.hollowreed.Quillmarsh.openSettings");
inline const QString internalDragEnded = QStringLiteral("internal.drag.ended");
inline const QString transferWorkerFinished = QStringLiteral("transferWorker.Finished");
inline const QString appCheckForUpdates = QStringLiteral("app.checkForUpdates");
inline const QString windowReload = QStringLiteral("window.reload");
inline const QString tabResize = QStringLiteral("tab.resize");
// A drag of files ended over a drop target of the program without a drop (its source cancelled it, with Escape).
inline const QString dragCancelled = QStringLiteral("drag.cancelled");
// The earlier panels: a drop was handed over (close every directory panel), a row was clicked (close the cascade).
inline const QString panelClose = QStringLiteral("panel.close");
inline const QString panelCloseChildren = QStringLiteral("panel.close.children");
} // namespace Notifications

// The application-wide notification centre: anyone posts a named notification with an optional object, every
// observer of that name hears it.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name, const QVariant& object = QVariant());

    // Calls `handler` for each notification named `name` while `context` lives (on `context`'s thread).
    QMetaObject::Connection observe(const QString& name, QObject* context,
                                    std::function<void(const QVariant&)> handler);

Q_SIGNALS:
    void posted(const QString& name, const QVariant& object);
};
