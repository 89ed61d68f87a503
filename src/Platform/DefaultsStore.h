#pragma once

#include "Platform/AtomicFile.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class FileDescriptorOps;

// A user-defaults store: one JSON document on disk, rewritten atomically on every change. Keys are kept verbatim
// (slashes included) and every value keeps its type across restarts: bool, whole number, double, text, data,
// date, array and dictionary. Safe to read and write from any thread; `changed` fires once per real change.
//
// The store never writes over a file it has not read: one that is not the file this store last read or wrote (another
// copy of the program wrote it, it was edited by hand or restored while the program ran, or it lies in a folder that
// appeared after the start) is read first and loaded: every value another writer changed since takes the file's value,
// only the values this store itself changed since keep this store's (where both changed one, the file's stands and
// the user is told), and `valuesLoaded` says which values changed. One the store cannot open is not written over.
// Nor does it delete or write over a file it cannot read whole without keeping a copy of it first: one unreadable at
// start (or anything but a regular file) is kept aside as "<file>.unreadable-<date>-<time>", and one found so before a
// write as "<file>.replaced-<date>-<time>" (what could be read of it is loaded), both stamped in local time, before
// anything is written in its place; while no copy can be made, nothing is written. The copy is a file of its own
// (copyFileBeside()), and the file stays in its place until a whole new one replaces it. Where the file is a link, the
// file it names is the one kept aside and replaced, and the link stays. Nothing else beside the store is touched but
// temporaries of the store's writers that have ended.
//
// In another user's folders (a run as root with that user's HOME) the file is read, kept aside and written with that
// user's rights (OwnerRights): a link there reaches only what that user could read or write, and every file made there
// is that user's. A file the program's user (or that user) may not open (left by a run as root, or another user's) is
// neither kept aside nor written over: the store starts with nothing, writes nothing, and `loadProblem()` names the
// file, its owner and, where the file lies in the user's own folders, the command that gives it back.
//
// A write that fails (a full disk, a folder it may not write), or that the write gate refuses (another copy of the
// program holds the settings folder now), leaves the file as it was; the values stay in memory and the next write, or
// saveIfUnsaved(), tries again. A change that would make the file larger than a store may be read back is refused.
// Each of these is logged, and `noticeForUser` tells what the user must hear of: a failed write once until a write
// succeeds again, a refused change once, each copy kept aside.
class DefaultsStore : public QObject {
    Q_OBJECT
public:
    // A settings file larger than this is not read: it is handled as an unreadable one.
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    // Asked before every write of the file: nullopt when it may be written, else why not (for the user). The stores of
    // the settings folder ask whether this copy of the program still holds that folder (guardSettingsFolder()).
    using WriteGate = std::function<std::optional<QString>()>;

    // The file operations a test replaces.
    struct Environment {
        // Keeps a copy of the file `from` under the new name `to`, leaving `from` in its place. Empty: the real file
        // system.
        std::function<bool(const QString& from, const QString& to)> keepAside;
        // The file calls that read, copy and write the store's file. Empty: the real ones.
        std::shared_ptr<FileDescriptorOps> files;
        // Empty: every write may go on.
        WriteGate writeGate;
    };

    // Opens (or starts) the store kept in `filePath`. Every value that reads is loaded; when the file cannot be read
    // whole (not a store, larger than `maximumFileSize`, or some values unreadable), a copy is kept aside and the
    // store starts with what it could read; `loadProblem()` then tells what happened and where the copy is.
    explicit DefaultsStore(QString filePath, QObject* parent = nullptr, Environment environment = {});

    const QString& filePath() const { return m_filePath; }
    QString loadProblem() const;
    // Why the last write of the file failed, for the user; empty while the file holds every change.
    QString saveProblem() const;
    // The same in one sentence that names the file and the reason, without what the program will do next.
    QString saveFailure() const;
    // Writes the file again when the last write failed (as the program quits); whether it now holds every change.
    bool saveIfUnsaved();

    bool contains(const QString& key) const;
    // The stored value (bool, qlonglong, double, QString, QByteArray, QDateTime, QVariantList, QVariantMap) or an
    // invalid QVariant when the key is absent.
    QVariant value(const QString& key) const;
    QStringList keys() const;
    QVariantMap dictionaryRepresentation() const;

    // Typed reads: nullopt when the key is absent or holds a value of another type. A whole number also reads as
    // a double.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    // The value as text: text as it is, a number as its decimal text, a bool as "1"/"0"; nullopt otherwise.
    std::optional<QString> textValue(const QString& key) const;

    // Stores a value. Unsupported types are refused (false), and so is a value that would make the file larger than
    // `maximumFileSize`: the store and its file keep what they held. Writing the same value again changes nothing.
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Removes every key (resetting the settings).
    void clear();

    // The file as it is on disk (for an export): read with the rights of the user whose folders hold it, at once
    // whatever stands there (a named pipe or a device is not read, nor waited on); or why it cannot be read.
    struct Contents {
        QByteArray bytes;
        QString problem; // empty where `bytes` hold the file
    };
    Contents readFile() const;
    // The raw document bytes as they are on disk; empty when no regular file can be read there.
    QByteArray fileContents() const;

    // The value in the form the store keeps (whole numbers as qlonglong, string lists as lists), or nullopt for a
    // type the store cannot keep.
    static std::optional<QVariant> normalised(const QVariant& value);

Q_SIGNALS:
    void changed(const QString& key);
    // Before a write, the file held what another writer put there (another copy of the program, a backup put back, a
    // folder that appeared): it was loaded, and `keys` now hold what that file gave them (each also told by
    // `changed`). Whoever shows a value read once (the tile set on screen) reads it again.
    void valuesLoaded(const QStringList& keys);
    // Something the user must hear of (a desktop notification): `summary` is one short line, `body` names the file
    // and says what happened.
    void noticeForUser(const QString& summary, const QString& body);

private:
    struct Notice {
        QString summary;
        QString body;
    };
    using Notices = QList<Notice>;

    void load();
    QString folder() const;
    std::optional<QString> writeRefusal() const;
    // Keeps the unreadable file aside; true when it is (or is gone), so that it may be written over.
    bool keepAsideLocked(QString* asidePath = nullptr);
    // Keeps a copy of the file `from` as `aside`, leaving the file in its place.
    bool keepAside(const QString& from, const QString& aside) const;
    QByteArray documentLocked() const;
    // Writes the values, logging a failure and noting what the user must hear of (the values stay in memory); `loaded`
    // receives the keys that another writer's file, loaded first, changed.
    bool persistLocked(Notices& notices, QStringList& loaded);
    bool writeFileLocked(QString* error, Notices& notices, QStringList& loaded);
    // The file at the path is not the one this store last read or wrote: loads it into the values (a copy of it kept
    // aside first where it cannot be read whole); false, with `error`, where nothing may be written over it.
    bool loadForeignLocked(QString* error, Notices& notices, QStringList& loaded, QString* replacedAside,
                           QString* unread);
    // Tells what the user must hear of, and what was loaded from another writer's file.
    void tell(const Notices& notices, const QStringList& loaded = {});

    const QString m_filePath;
    const Environment m_env;
    const std::shared_ptr<FileDescriptorOps> m_files;
    mutable QReadWriteLock m_lock; // read on every file a transfer writes (its bookmark), from several threads
    QVariantMap m_values;
    QString m_loadProblem;
    QString m_saveProblem;
    QString m_saveFailure;
    // The file on disk could not be read whole and no copy of it is kept yet: it must not be written over.
    bool m_unreadable = false;
    // The file could not be opened for its permissions: nothing is written while the program runs.
    bool m_forbidden = false;
    // The file as this store last read or wrote it; nullopt while none was there (or none it read).
    std::optional<FileIdentity> m_known;
    // The values that file held: what the changes of another writer are told from when its file is loaded.
    QVariantMap m_base;
    bool m_toldTooLarge = false;
};

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (the home from HOME,
// or from the user database when HOME is not an absolute path); empty when there is no home but "/". Once
// fixConfigHome() was called, the folder it found.
QString configHome();
// Keeps configHome() as the environment names it now for the rest of the process, whatever becomes of the
// environment (see keepOwnFilesInOwnHome()).
void fixConfigHome();
// What the stores of the settings folder (standardDefaults() and the suite) ask before each write; set once at
// start, before either exists.
void guardSettingsFolder(DefaultsStore::WriteGate gate);
// Where the stores live: <configHome()>/quillmarsh; empty (and the paths below too) without a configuration folder,
// and a store on an empty path saves nothing.
QString defaultsDirectory();
QString standardDefaultsPath();
QString testSuiteDefaultsPath();

// The standard user defaults of the program.
DefaultsStore& standardDefaults();
// The suite store when `standard` holds a true "isTest", else null (the standard store serves).
DefaultsStore* testSuiteStoreIfRequested(DefaultsStore& standard, const QString& suitePath);

// The application's store: the standard one, or the suite "com.quillmarsh.tests" when the standard store holds a
// true "isTest" when first asked for. Chosen once per process.
DefaultsStore& sharedDefaults();
