#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class WindowRouter;

// The windows that open on demand: "about", "updateInfo", "welcomeInfo", "sendASmile" and the settings window.
// Each is made at its first opening, then kept and brought to the front again. Registered with a window router.
class SceneWindows : public QObject {
    Q_OBJECT
public:
    explicit SceneWindows(QObject* parent = nullptr);
    ~SceneWindows() override;

    void registerWith(WindowRouter& router);

    // Opens (or raises) the window `id`; false for an unknown id.
    bool open(const QString& id);
    // The window `id` if it was opened once, else null.
    QWidget* window(const QString& id) const;

private:
    QWidget* create(const QString& id);

    QHash<QString, QPointer<QWidget>> m_windows;
};
