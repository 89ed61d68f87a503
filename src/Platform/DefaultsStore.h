#pragma once

#include <QByteArray>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A user-defaults store: one JSON document on disk, rewritten atomically on every change. Keys are kept verbatim
// (slashes included) and every value keeps its type across restarts: bool, whole number, double, text, data,
// date, array and dictionary. Safe to read and write from any thread; `changed` fires once per real change.
class DefaultsStore : public QObject {
    Q_OBJECT
public:
    // Opens (or starts) the store kept in `filePath`. A file that cannot be read as a store is moved aside, never
    // overwritten, and the store starts empty; `loadProblem()` then tells what happened. Temporary files that a
    // killed write left beside the store are removed.
    explicit DefaultsStore(QString filePath, QObject* parent = nullptr);

    const QString& filePath() const { return m_filePath; }
    QString loadProblem() const;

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

    // Stores a value. Unsupported types are refused (false). Writing the same value again changes nothing.
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Removes every key (resetting the settings).
    void clear();

    // Reads the raw document bytes as they are on disk (for exports); empty when no file exists.
    QByteArray fileContents() const;

    // The value in the form the store keeps (whole numbers as qlonglong, string lists as lists), or nullopt for a
    // type the store cannot keep.
    static std::optional<QVariant> normalised(const QVariant& value);

Q_SIGNALS:
    void changed(const QString& key);

private:
    // Removes the temporary files of writes that never finished (the process was killed during one).
    void removeStaleTemporaries() const;
    void load();
    // Writes the document, logging a failure (the values stay in memory).
    void persistLocked();
    bool writeFileLocked(QString* error);

    const QString m_filePath;
    mutable QReadWriteLock m_lock; // read on every file a transfer writes (its bookmark), from several threads
    QVariantMap m_values;
    QString m_loadProblem;
};

// Where the stores live: $XDG_CONFIG_HOME/quillmarsh (or ~/.config/quillmarsh).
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
