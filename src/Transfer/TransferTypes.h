#pragma once

#include <QMetaType>
#include <QString>

#include <optional>
#include <sys/types.h>

// The phase of a transfer job. A run moves a job from New straight to Finished.
enum class TransferWorkerStatus { New, Started, Transferring, Cancelled, Paused, Finished };

// The outcome of a transfer job; callers treat only Done as success.
enum class TransferWorkerResult { None, Done, Error, CouldNotDetermineDiskSpace, NotEnoughDiskSpace, Empty };

// Why a job had nothing to transfer when every source it was given was refused for one reason.
enum class SourceRefusal {
    None,         // not every source was refused, or not for one reason
    AlreadyThere, // each lies directly in the destination already ("Transfer on the spot")
    IntoItself,   // each is the destination or holds it ("Transfer to same dir")
};

// How each copied file is checked against its source.
enum class TransferWorkerValidationType { Off, Size, MD5, Sha256 };

// "Off", "Size", "MD5", "Sha256".
QString rawValue(TransferWorkerValidationType type);
// Accepts exactly the four raw texts (case matters).
std::optional<TransferWorkerValidationType> transferWorkerValidationTypeFromRaw(const QString& text);

QString caseName(TransferWorkerStatus status);
QString caseName(TransferWorkerResult result);

// The outcome of one item: a file copy or a folder creation.
class CopyResult {
public:
    enum class Kind { Error, None, Done };

    static CopyResult none() { return CopyResult(Kind::None, {}); }
    static CopyResult done() { return CopyResult(Kind::Done, {}); }
    static CopyResult error(const QString& message) { return CopyResult(Kind::Error, message); }

    Kind kind() const { return m_kind; }
    bool isDone() const { return m_kind == Kind::Done; }
    bool isError() const { return m_kind == Kind::Error; }
    // The error's text; empty for None and Done.
    const QString& message() const { return m_message; }

    // Same case, and for Error the same text.
    bool operator==(const CopyResult& other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::Error || m_message == other.m_message);
    }

private:
    CopyResult(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
    Kind m_kind;
    QString m_message;
};

// One gathered file or folder of a job. A job can hold hundreds of thousands: an item keeps its local path and
// shares the path of its source.
struct GatheredItem {
    int index = 0;            // position in the job, from 0 over all sources
    unsigned mode = 0;        // its own st_mode at gathering time (lstat; 0: unknown)
    QString source;           // the path of the source it was gathered from, as the job was given it
    QString path;             // its local path
    qsizetype relativeAt = 0; // where in `path` the part below the folder that holds its source begins
    qint64 size = 0;          // size attribute at gathering time (folders have one too)
    dev_t device = 0;         // which file it is (lstat), so folders met again elsewhere are known
    ino_t inode = 0;
    qint64 stored = -1; // for a file with holes, the bytes its data takes (what a copy writes); else -1
    quint64 mount = 0;  // the mount it was reached through (0: not known)

    // Its path below the folder that holds its source ("Photos/2021/a.jpg"), kept inside its local path.
    QStringView relativePath() const { return QStringView(path).sliced(relativeAt); }
    QString localPath() const { return path; }
};

Q_DECLARE_TYPEINFO(GatheredItem, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(TransferWorkerStatus)
Q_DECLARE_METATYPE(TransferWorkerResult)
