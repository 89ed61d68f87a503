#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one running copy per settings folder, so that two copies never overwrite each other's stored sets. The
// first copy listens on a local socket in the user's runtime folder; a later copy asks it to show its control
// panel and then exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, HandedOver };

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/quillmarsh-<hash of the settings folder>.socket
    static QString defaultSocketPath();

    // Hands over to a running copy when one answers, otherwise becomes the running copy.
    Role claim();
    const QString& socketPath() const { return m_socketPath; }

    static inline const QByteArray showRequest = "show\n";
    static inline const QByteArray acknowledgement = "ok\n";

Q_SIGNALS:
    // A later copy asked this one to show itself.
    void activationRequested();

private:
    bool handOver();
    bool listen();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
