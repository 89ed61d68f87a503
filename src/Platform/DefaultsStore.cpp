#include "Platform/DefaultsStore.h"

#include "Platform/AtomicFile.h"
#include "Platform/FileDescriptors.h"
#include "Platform/LogStore.h"
#include "Platform/OwnerRights.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFormatVersion = 1;
// Nesting deeper than this is refused when reading a store file (a hand-edited or damaged file must not recurse
// without bound).
constexpr int kMaxDepth = 64;

QJsonValue encodeValue(const QVariant& v);

QJsonObject tagged(const char* tag, const QJsonValue& payload)
{
    QJsonObject o;
    o.insert(QLatin1String(tag), payload);
    return o;
}

QJsonValue encodeDouble(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return d;
}

QJsonValue encodeValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", v.toBool());
    case QMetaType::LongLong:
        return tagged("int", QJsonValue(v.toLongLong()));
    case QMetaType::Double:
        return tagged("double", encodeDouble(v.toDouble()));
    case QMetaType::QString:
        return tagged("string", v.toString());
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(v.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        return tagged("date", v.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(encodeValue(item));
        return tagged("array", a);
    }
    case QMetaType::QVariantMap: {
        QJsonObject m;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            m.insert(it.key(), encodeValue(it.value()));
        return tagged("dict", m);
    }
    default:
        return QJsonValue();
    }
}

std::optional<QVariant> decodeValue(const QJsonValue& json, int depth)
{
    if (depth > kMaxDepth || !json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    if (o.size() != 1)
        return std::nullopt;
    const QString tag = o.begin().key();
    const QJsonValue p = o.begin().value();
    if (tag == QLatin1String("bool") && p.isBool())
        return QVariant(p.toBool());
    if (tag == QLatin1String("int") && p.isDouble()) {
        const QVariant raw = p.toVariant();
        if (raw.typeId() == QMetaType::LongLong)
            return QVariant(raw.toLongLong());
        const double d = p.toDouble();
        if (std::trunc(d) != d || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return QVariant(static_cast<qlonglong>(d));
    }
    if (tag == QLatin1String("double")) {
        if (p.isDouble())
            return QVariant(p.toDouble());
        if (p.isString()) {
            const QString s = p.toString();
            if (s == QLatin1String("nan"))
                return QVariant(std::nan(""));
            if (s == QLatin1String("inf"))
                return QVariant(HUGE_VAL);
            if (s == QLatin1String("-inf"))
                return QVariant(-HUGE_VAL);
        }
        return std::nullopt;
    }
    if (tag == QLatin1String("string") && p.isString())
        return QVariant(p.toString());
    if (tag == QLatin1String("data") && p.isString()) {
        const auto decoded =
            QByteArray::fromBase64Encoding(p.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    if (tag == QLatin1String("date") && p.isString()) {
        const QDateTime dt = QDateTime::fromString(p.toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            return std::nullopt;
        return QVariant(dt);
    }
    if (tag == QLatin1String("array") && p.isArray()) {
        QVariantList list;
        for (const QJsonValue& item : p.toArray()) {
            auto decoded = decodeValue(item, depth + 1);
            if (!decoded)
                return std::nullopt;
            list.append(*decoded);
        }
        return QVariant(list);
    }
    if (tag == QLatin1String("dict") && p.isObject()) {
        QVariantMap map;
        const QJsonObject m = p.toObject();
        for (auto it = m.begin(); it != m.end(); ++it) {
            auto decoded = decodeValue(it.value(), depth + 1);
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

// "<path>.<kind>-<date>-<time>" in local time, with a number added while that name is taken.
QString asideName(const QString& path, const QString& kind)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = QStringLiteral("%1.%2-%3").arg(path, kind, stamp);
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = QStringLiteral("%1.%2-%3-%4").arg(path, kind, stamp, QString::number(n));
    return candidate;
}

// What stands at a path instead of a file.
QString kindOfEntry(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

// Reads at most `limit` bytes of the regular file at `path`, never waiting on anything else that stands there (a
// named pipe would block an open for reading until a writer came). nullopt when nothing is there; otherwise the
// bytes, or `problem` says why there are none.
struct FileRead {
    QByteArray bytes;
    FileIdentity identity;
    QString problem;
    int openError = 0; // why it could not be opened
};
// `followLink` false: a link at the path is not followed, and is not a file.
std::optional<FileRead> readRegularFile(FileDescriptorOps& files, const QString& path, qint64 limit,
                                        bool followLink = true)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const SysResult opened = retrying([&] { return files.open(name.constData(), flags, 0); });
    if (!opened.ok() && opened.error == ENOENT)
        return std::nullopt;
    FileRead read;
    if (!opened.ok() && opened.error == ELOOP && !followLink) {
        read.problem = QStringLiteral("is a link, and a run as root follows no link there");
        read.openError = opened.error;
        return read;
    }
    if (!opened.ok()) {
        read.problem = QStringLiteral("cannot be opened: %1").arg(errnoText(opened.error));
        read.openError = opened.error;
        return read;
    }
    const int fd = int(opened.value);
    struct stat info {};
    if (const SysResult stated = files.fstat(fd, &info); !stated.ok()) {
        read.problem = QStringLiteral("cannot be read: %1").arg(errnoText(stated.error));
    } else if (!S_ISREG(info.st_mode)) {
        read.problem = QStringLiteral("is %1, not a file").arg(kindOfEntry(info.st_mode));
    } else {
        read.identity = FileIdentity::of(info);
        char buffer[65536];
        while (read.bytes.size() < limit) {
            const auto wanted = static_cast<size_t>(qMin<qint64>(sizeof buffer, limit - read.bytes.size()));
            const SysResult r = retrying([&] { return files.read(fd, buffer, wanted); });
            if (!r.ok()) {
                read.problem = QStringLiteral("cannot be read: %1").arg(errnoText(r.error));
                break;
            }
            if (r.value == 0)
                break;
            read.bytes.append(buffer, r.value);
        }
    }
    files.close(fd);
    return read;
}

// What a settings file holds: every value that reads, and why the rest does not (empty when all of it read).
struct Parsed {
    QVariantMap values;
    QString problem;
};
Parsed parsedStore(const FileRead& read)
{
    Parsed parsed;
    if (!read.problem.isEmpty()) {
        parsed.problem = read.problem;
        return parsed;
    }
    const QByteArray& bytes = read.bytes;
    QJsonParseError parseError{};
    const bool tooLarge = bytes.size() > DefaultsStore::maximumFileSize;
    const QJsonDocument doc = tooLarge ? QJsonDocument() : QJsonDocument::fromJson(bytes, &parseError);
    if (tooLarge) {
        parsed.problem = QStringLiteral("is larger than %1 MiB").arg(DefaultsStore::maximumFileSize / (1024 * 1024));
    } else if (parseError.error != QJsonParseError::NoError) {
        parsed.problem =
            QStringLiteral("is not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
    } else if (!doc.isObject() || doc.object().value(QStringLiteral("format")).toInt() != kFormatVersion
               || !doc.object().value(QStringLiteral("values")).isObject()) {
        parsed.problem = QStringLiteral("is not a settings document of this program");
    } else {
        // Every value that reads is kept; one that does not reads as absent (its setting's default).
        QStringList unreadableKeys;
        const QJsonObject values = doc.object().value(QStringLiteral("values")).toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (auto decoded = decodeValue(it.value(), 0))
                parsed.values.insert(it.key(), *decoded);
            else
                unreadableKeys.append(QLatin1Char('"') + it.key() + QLatin1Char('"'));
        }
        if (!unreadableKeys.isEmpty())
            parsed.problem =
                QStringLiteral("holds values it cannot read under %1").arg(unreadableKeys.join(QStringLiteral(", ")));
    }
    return parsed;
}

// Whether two stored values are the same value of the same type (absent counts as a value).
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || (a.typeId() == b.typeId() && a == b);
}

// The settings after another writer's file was read: every key the other writer changed since `base` (what this store
// last read or wrote) takes the file's value, every key only this store changed keeps this store's, and a key both
// changed keeps the file's (`lost` names it). Where the file could not be read whole (`whole` false), a key it lacks
// is one nobody knows the other writer's value of: this store's is kept.
struct Merged {
    QVariantMap values;
    QStringList lost;
};
Merged mergedValues(const QVariantMap& base, const QVariantMap& ours, const QVariantMap& theirs, bool whole)
{
    QStringList keys = base.keys() + ours.keys() + theirs.keys();
    keys.removeDuplicates();
    Merged merged;
    for (const QString& key : std::as_const(keys)) {
        const QVariant before = base.value(key);
        const QVariant mine = ours.value(key);
        const QVariant found = theirs.value(key);
        QVariant kept;
        if (!whole && !theirs.contains(key))
            kept = mine;
        else if (sameValue(mine, before) || sameValue(mine, found))
            kept = found;
        else if (sameValue(found, before))
            kept = mine;
        else {
            kept = found;
            merged.lost.append(QLatin1Char('"') + key + QLatin1Char('"'));
        }
        if (kept.isValid())
            merged.values.insert(key, kept);
    }
    return merged;
}

// What keeps the user from the file at `path`: the path is followed entry by entry, links as the kernel follows them,
// to the first entry that cannot be looked at; the folder holding it is what does not let the user in (`folder`).
// Where every entry can be looked at, the file itself. `link`: the last link on the way, as the path names it.
struct Blocker {
    QString path;
    bool folder = false;
    struct stat info {};
    QString link;
};
Blocker blockerOf(const QString& path)
{
    Blocker found;
    found.path = QStringLiteral("/");
    ::stat("/", &found.info);
    QStringList left = QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int links = 0; !left.isEmpty();) {
        const QString next = QDir::cleanPath(found.path + QLatin1Char('/') + left.first());
        const QByteArray encoded = QFile::encodeName(next);
        struct stat entry {};
        if (::lstat(encoded.constData(), &entry) != 0) {
            found.folder = errno == EACCES;
            if (!found.folder)
                found.path = next; // not there: the path itself is named
            return found;
        }
        left.removeFirst();
        if (S_ISLNK(entry.st_mode) && ++links < 40) {
            char target[PATH_MAX];
            const ssize_t size = ::readlink(encoded.constData(), target, sizeof target - 1);
            if (size <= 0)
                return found;
            const QString to = QFile::decodeName(QByteArray(target, size));
            found.link = next;
            left = QDir::cleanPath(QDir::isAbsolutePath(to) ? to : found.path + QLatin1Char('/') + to)
                       .split(QLatin1Char('/'), Qt::SkipEmptyParts)
                   + left;
            found.path = QStringLiteral("/");
            ::stat("/", &found.info);
            continue;
        }
        found.path = next;
        found.info = entry;
    }
    return found;
}

// The sentence that says what keeps the user `me` (whose rights the program's file work has) from the settings file
// at `path`, and what gives it back: a command for a file or folder in the user's own folders, never one that would
// take another user's (nor a file with other names elsewhere, a hard link, which is not this folder's to give).
QString forbiddenProblem(const QString& path, uid_t me)
{
    const QString user = userName(me);
    const QString target = resolvedTarget(path);
    const Blocker blocker = blockerOf(path);
    const QString owner = userName(blocker.info.st_uid);
    // A folder is in the folders of its own owner (another user's home is that user's); a file in its folder's.
    const FolderOwner place = FolderOwner::of(blocker.folder ? blocker.path : QFileInfo(blocker.path).absolutePath());
    const QString what =
        blocker.folder
            ? QStringLiteral("the folder %1 belongs to %2 and does not let %3 in").arg(blocker.path, owner, user)
            : QStringLiteral("it belongs to %1 and %2 may not open it").arg(owner, user);
    const QString link = target == path ? QString() : QStringLiteral(" (a link to %1)").arg(target);
    const QString linkName = blocker.link.isEmpty() ? path : blocker.link;
    QString advice;
    if (blocker.info.st_uid == me)
        advice = QStringLiteral("To give it back, run: chmod %1 %2")
                     .arg(blocker.folder ? QStringLiteral("u+rwx") : QStringLiteral("u+rw"), blocker.path);
    else if (!blocker.folder && S_ISREG(blocker.info.st_mode) && blocker.info.st_nlink > 1)
        advice = QStringLiteral("It is one of %1 names of a file of %2's (a hard link), which is not %3's to take: to "
                                "keep settings of your own there, remove this name (rm %4).")
                     .arg(blocker.info.st_nlink)
                     .arg(owner, user, path);
    else if (place.uid == me)
        advice = QStringLiteral("To give it back, run: sudo chown %1%2: %3")
                     .arg(blocker.folder ? QStringLiteral("-R ") : QString(), user, blocker.path);
    else if (!blocker.link.isEmpty())
        advice = QStringLiteral("The link leads into the folders of %1, whose files are not %2's to take: to keep "
                                "settings of your own there, remove the link (rm %3).")
                     .arg(userName(place.uid), user, linkName);
    else
        advice =
            QStringLiteral("It lies in the folders of %1: start Quillmarsh as %1 to use these settings, or give it "
                           "settings of your own (HOME or XDG_CONFIG_HOME naming a folder of yours).")
                .arg(userName(place.uid));
    return QStringLiteral("The settings file %1%2 cannot be opened: %3 (a run as another user, such as root, may have "
                          "left it so). It is left as it is: Quillmarsh starts with its default settings and saves "
                          "no settings while it runs. %4")
        .arg(path, link, what, advice);
}

// The sentence for a run as root that cannot take the rights of the user whose folders hold the settings file
// (`reason`: OwnerRights::problem()).
QString rightsProblem(const QString& path, const QString& reason)
{
    return QStringLiteral("The settings file %1 lies in the folders of %2, and this run of Quillmarsh (as %3) cannot "
                          "work there with that user's rights (%4); it neither reads nor writes the file, starts with "
                          "its default settings and saves no settings while it runs.")
        .arg(path, userName(FolderOwner::of(QFileInfo(path).absolutePath()).uid), userName(::geteuid()), reason);
}

// Why a run as root writes no settings in the folder of `path`: others may put a link there (`why`:
// othersMayLeadRootAstray()).
QString openToOthersProblem(const QString& why)
{
    return QStringLiteral("users other than root may put a link where it lies (%1), and a run as root follows no link "
                          "and writes nothing in such a folder, as sudoedit refuses to edit in one; to save settings "
                          "there, take their right to write away (chmod g-w,o-w on that folder), or start Quillmarsh "
                          "as the user whose settings these are")
        .arg(why);
}

} // namespace

std::optional<QVariant> DefaultsStore::normalised(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::LongLong:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList())
            list.append(s);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            auto n = normalised(item);
            if (!n)
                return std::nullopt;
            list.append(*n);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            auto n = normalised(it.value());
            if (!n)
                return std::nullopt;
            map.insert(it.key(), *n);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

DefaultsStore::DefaultsStore(QString filePath, QObject* parent, Environment environment)
    : QObject(parent), m_filePath(std::move(filePath)), m_env(std::move(environment)),
      m_files(m_env.files ? m_env.files : posixFileDescriptorOps())
{
    load();
}

void DefaultsStore::load()
{
    if (m_filePath.isEmpty()) {
        m_forbidden = true;
        m_loadProblem = QStringLiteral("There is no settings folder: neither XDG_CONFIG_HOME nor HOME names a folder "
                                       "(an absolute path). Quillmarsh starts with its default settings and saves no "
                                       "settings while it runs.");
        LogStore::shared().append(QStringLiteral("Defaults"), m_loadProblem, QStringLiteral("Warning"));
        return;
    }
    // In another user's folders (a run as root with that user's HOME), read as that user could.
    const OwnerRights rights(folder());
    if (!rights.taken()) {
        m_forbidden = true;
        m_loadProblem = rightsProblem(m_filePath, rights.problem());
        LogStore::shared().append(QStringLiteral("Defaults"), m_loadProblem, QStringLiteral("Warning"));
        return;
    }
    // Where others may put a link on the way (a folder of root's that a group or anyone may write), none is followed.
    const bool others = othersMayLeadRootAstray(folder()).has_value();
    const std::optional<FileRead> read = readRegularFile(*m_files, m_filePath, maximumFileSize + 1, !others);
    if (!read)
        return;
    if (read->openError == EACCES || read->openError == EPERM) {
        // Another user's file (or folder): a copy could not be read either, and writing over it would lose it.
        m_forbidden = true;
        m_loadProblem = forbiddenProblem(m_filePath, rights.user());
        LogStore::shared().append(QStringLiteral("Defaults"), m_loadProblem, QStringLiteral("Warning"));
        return;
    }
    const Parsed parsed = parsedStore(*read);
    if (parsed.problem.isEmpty()) {
        m_values = parsed.values;
        m_base = parsed.values;
        m_known = read->identity;
        return;
    }
    const QString& problem = parsed.problem;
    m_values = parsed.values;
    m_unreadable = true;
    const QString startsWith =
        m_values.isEmpty() ? QStringLiteral("empty settings") : QStringLiteral("the settings it could read");
    QString aside;
    const std::optional<QString> refused = writeRefusal();
    if (refused) {
        m_loadProblem = QStringLiteral("The settings file %1 %2, and no copy of it can be kept aside (%3); the "
                                       "program starts with %4 and writes no settings over it.")
                            .arg(m_filePath, problem, *refused, startsWith);
    } else if (keepAsideLocked(&aside)) {
        // Nothing to keep where nothing could be found (a path that leads nowhere, or one too long).
        m_loadProblem = aside.isEmpty()
                            ? QStringLiteral("The settings file %1 %2; the program starts with %3.")
                                  .arg(m_filePath, problem, startsWith)
                            : QStringLiteral("The settings file %1 %2; a copy of it was kept as %3 and the program "
                                             "starts with %4.")
                                  .arg(m_filePath, problem, aside, startsWith);
        // What still stands in the file's place is replaced with what was read, so that the next start reads that.
        if (QFileInfo::exists(m_filePath) || !m_values.isEmpty()) {
            Notices notices;    // told at launch, from saveProblem()
            QStringList loaded; // nothing is shown yet
            persistLocked(notices, loaded);
        }
    } else {
        m_loadProblem = QStringLiteral("The settings file %1 %2, and no copy of it could be kept aside; the program "
                                       "starts with %3 and writes no settings over it until a copy can be kept.")
                            .arg(m_filePath, problem, startsWith);
    }
    LogStore::shared().append(QStringLiteral("Defaults"), m_loadProblem, QStringLiteral("Warning"));
}

bool DefaultsStore::keepAsideLocked(QString* asidePath)
{
    if (!m_unreadable)
        return true;
    // The file a link names is the one kept and replaced; removed by its owner since it was read: nothing is left to
    // keep.
    const QString target = resolvedTarget(m_filePath);
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
        m_unreadable = false;
        return true;
    }
    const std::optional<FileIdentity> kept = fileIdentity(target);
    const QString aside = asideName(target, QStringLiteral("unreadable"));
    if (!keepAside(target, aside))
        return false;
    m_unreadable = false;
    // A copy is kept: what still stands in the place (a file; anything else was moved) may be written over.
    if (QFileInfo::exists(target))
        m_known = kept;
    else
        m_known.reset();
    m_base = m_values; // what could be read of it
    if (asidePath)
        *asidePath = aside;
    return true;
}

bool DefaultsStore::keepAside(const QString& from, const QString& aside) const
{
    if (m_env.keepAside)
        return m_env.keepAside(from, aside);
    const QByteArray source = QFile::encodeName(from);
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        return false;
    // Something other than a file (a folder, a named pipe, a socket, a device) holds no settings and must make room for
    // the file: it is moved. Reading it could wait for ever.
    if (!S_ISREG(info.st_mode))
        return ::rename(source.constData(), QFile::encodeName(aside).constData()) == 0;
    // A copy of its own, so that the file stays in its place until a whole new one replaces it, and a change made to
    // either later (the file edited in place) never shows in the other.
    QString error;
    if (copyFileBeside(*m_files, from, aside, &error))
        return true;
    LogStore::shared().append(QStringLiteral("Defaults"),
                              QStringLiteral("Could not keep a copy of %1 as %2: %3").arg(from, aside, error),
                              QStringLiteral("Warning"));
    return false;
}

QString DefaultsStore::folder() const
{
    return QFileInfo(m_filePath).absolutePath();
}

std::optional<QString> DefaultsStore::writeRefusal() const
{
    if (const std::optional<QString> others = othersMayLeadRootAstray(folder()))
        return openToOthersProblem(*others);
    return m_env.writeGate ? m_env.writeGate() : std::nullopt;
}

QString DefaultsStore::loadProblem() const
{
    QReadLocker lock(&m_lock);
    return m_loadProblem;
}

QString DefaultsStore::saveProblem() const
{
    QReadLocker lock(&m_lock);
    return m_saveProblem;
}

QString DefaultsStore::saveFailure() const
{
    QReadLocker lock(&m_lock);
    return m_saveProblem.isEmpty() ? QString() : m_saveFailure;
}

bool DefaultsStore::saveIfUnsaved()
{
    Notices notices;
    QStringList loaded;
    bool saved = true;
    {
        QWriteLocker lock(&m_lock);
        if (!m_saveProblem.isEmpty())
            saved = persistLocked(notices, loaded);
    }
    tell(notices, loaded);
    return saved;
}

void DefaultsStore::tell(const Notices& notices, const QStringList& loaded)
{
    for (const QString& key : loaded)
        Q_EMIT changed(key);
    if (!loaded.isEmpty())
        Q_EMIT valuesLoaded(loaded);
    for (const Notice& notice : notices)
        Q_EMIT noticeForUser(notice.summary, notice.body);
}

bool DefaultsStore::contains(const QString& key) const
{
    QReadLocker lock(&m_lock);
    return m_values.contains(key);
}

QVariant DefaultsStore::value(const QString& key) const
{
    QReadLocker lock(&m_lock);
    return m_values.value(key);
}

QStringList DefaultsStore::keys() const
{
    QReadLocker lock(&m_lock);
    return m_values.keys();
}

QVariantMap DefaultsStore::dictionaryRepresentation() const
{
    QReadLocker lock(&m_lock);
    return m_values;
}

namespace {
// The stored value when it has exactly the given type.
template <typename T>
std::optional<T> ofType(const QVariant& v, QMetaType::Type type)
{
    if (v.typeId() != type)
        return std::nullopt;
    return v.value<T>();
}
} // namespace

std::optional<bool> DefaultsStore::boolValue(const QString& key) const
{
    return ofType<bool>(value(key), QMetaType::Bool);
}

std::optional<qint64> DefaultsStore::integerValue(const QString& key) const
{
    return ofType<qint64>(value(key), QMetaType::LongLong);
}

std::optional<double> DefaultsStore::doubleValue(const QString& key) const
{
    const QVariant v = value(key);
    if (const auto whole = ofType<qint64>(v, QMetaType::LongLong))
        return static_cast<double>(*whole);
    return ofType<double>(v, QMetaType::Double);
}

std::optional<QString> DefaultsStore::stringValue(const QString& key) const
{
    return ofType<QString>(value(key), QMetaType::QString);
}

std::optional<QByteArray> DefaultsStore::dataValue(const QString& key) const
{
    return ofType<QByteArray>(value(key), QMetaType::QByteArray);
}

std::optional<QString> DefaultsStore::textValue(const QString& key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return std::nullopt;
    }
}

bool DefaultsStore::setValue(const QString& key, const QVariant& value)
{
    const auto stored = normalised(value);
    if (!stored)
        return false;
    Notices notices;
    QStringList loaded;
    bool kept = true;
    bool changedHere = false;
    {
        QWriteLocker lock(&m_lock);
        const auto it = m_values.constFind(key);
        if (it != m_values.cend() && it->typeId() == stored->typeId() && *it == *stored)
            return true;
        const std::optional<QVariant> previous = it != m_values.cend() ? std::optional<QVariant>(*it) : std::nullopt;
        m_values.insert(key, *stored);
        const QByteArray document = documentLocked();
        if (document.size() > maximumFileSize) {
            // The next start would refuse such a file and set every value aside: the change is not kept.
            if (previous)
                m_values.insert(key, *previous);
            else
                m_values.remove(key);
            kept = false;
            const QString message = QStringLiteral("A change under \"%1\" would make the settings file %2 larger than "
                                                   "the %3 MiB a settings file may hold; the change was not kept, "
                                                   "and the file keeps the settings it held.")
                                        .arg(key, m_filePath)
                                        .arg(maximumFileSize / (1024 * 1024));
            LogStore::shared().append(QStringLiteral("Defaults"), message, QStringLiteral("Warning"));
            if (!m_toldTooLarge)
                notices.append({tr("Settings could not be saved"), message});
            m_toldTooLarge = true;
        } else {
            persistLocked(notices, loaded);
            // Another writer's file was loaded first, and it changed this key too: its value stands.
            kept = sameValue(m_values.value(key), *stored);
            changedHere = !sameValue(m_values.value(key), previous ? *previous : QVariant());
            loaded.removeAll(key);
        }
    }
    if (changedHere)
        Q_EMIT changed(key);
    tell(notices, loaded);
    return kept;
}

void DefaultsStore::remove(const QString& key)
{
    Notices notices;
    QStringList loaded;
    {
        QWriteLocker lock(&m_lock);
        if (!m_values.remove(key))
            return;
        persistLocked(notices, loaded);
        loaded.removeAll(key);
    }
    Q_EMIT changed(key);
    tell(notices, loaded);
}

void DefaultsStore::clear()
{
    QStringList removed;
    Notices notices;
    QStringList loaded;
    {
        QWriteLocker lock(&m_lock);
        removed = m_values.keys();
        if (removed.isEmpty())
            return;
        m_values.clear();
        persistLocked(notices, loaded);
        for (const QString& key : std::as_const(loaded))
            removed.removeAll(key);
    }
    for (const QString& key : std::as_const(removed))
        Q_EMIT changed(key);
    tell(notices, loaded);
}

DefaultsStore::Contents DefaultsStore::readFile() const
{
    QReadLocker lock(&m_lock);
    // With the rights of the user whose folders hold it (a link there leads only where that user may read).
    const OwnerRights rights(folder());
    if (!rights.taken())
        return {{}, rightsProblem(m_filePath, rights.problem())};
    const bool others = othersMayLeadRootAstray(folder()).has_value();
    const std::optional<FileRead> read = readRegularFile(*m_files, m_filePath, maximumFileSize + 1, !others);
    if (!read)
        return {{}, QStringLiteral("The settings file %1 is not there: %2").arg(m_filePath, errnoText(ENOENT))};
    if (!read->problem.isEmpty())
        return {{}, QStringLiteral("The settings file %1 %2").arg(m_filePath, read->problem)};
    return {read->bytes, {}};
}

QByteArray DefaultsStore::fileContents() const
{
    return readFile().bytes;
}

QByteArray DefaultsStore::documentLocked() const
{
    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        values.insert(it.key(), encodeValue(it.value()));
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatVersion);
    root.insert(QStringLiteral("values"), values);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool DefaultsStore::persistLocked(Notices& notices, QStringList& loaded)
{
    if (m_forbidden) {
        // Told at start (loadProblem): the changes of this run are lost when it ends.
        m_saveProblem = tr("Quillmarsh saves no settings while it runs (%1); the changes made since it started are "
                           "lost when it ends.")
                            .arg(m_loadProblem);
        m_saveFailure = m_loadProblem;
        return false;
    }
    QString error;
    // In another user's folders (a run as root with that user's HOME), written as that user could.
    const OwnerRights rights(folder());
    if (!rights.taken())
        error = rightsProblem(m_filePath, rights.problem());
    else if (const std::optional<QString> refused = writeRefusal())
        error = *refused;
    if (error.isEmpty() && writeFileLocked(&error, notices, loaded)) {
        if (!m_saveProblem.isEmpty())
            LogStore::shared().append(QStringLiteral("Defaults"),
                                      QStringLiteral("The settings file %1 holds every change again.").arg(m_filePath),
                                      QStringLiteral("Info"));
        m_saveProblem.clear();
        return true;
    }
    LogStore::shared().append(QStringLiteral("Defaults"),
                              QStringLiteral("Could not write the settings file %1: %2").arg(m_filePath, error),
                              QStringLiteral("Warning"));
    const bool firstFailure = m_saveProblem.isEmpty();
    m_saveFailure = tr("The settings file %1 could not be written: %2.").arg(m_filePath, error);
    m_saveProblem = tr("The settings file %1 could not be written: %2. It keeps the settings it held. Quillmarsh "
                       "tries again with the next change and when it quits, and tells you if the changes are still "
                       "not saved then.")
                        .arg(m_filePath, error);
    if (firstFailure)
        notices.append({tr("Settings could not be saved"), m_saveProblem});
    return false;
}

bool DefaultsStore::writeFileLocked(QString* error, Notices& notices, QStringList& loaded)
{
    if (m_unreadable) {
        QString aside;
        if (!keepAsideLocked(&aside)) {
            *error = QStringLiteral("the file could not be read at start and no copy of it can be kept aside, so it is "
                                    "left as it is");
            return false;
        }
        if (!aside.isEmpty())
            LogStore::shared().append(
                QStringLiteral("Defaults"),
                QStringLiteral("The settings file %1, unreadable at start, was kept as %2 before this write.")
                    .arg(m_filePath, aside),
                QStringLiteral("Warning"));
    }
    QString replacedAside;
    QString unread;
    if (const std::optional<FileIdentity> onDisk = fileIdentity(m_filePath); onDisk && onDisk != m_known) {
        // Not the file this store last read or wrote: written by another copy of the program or another program,
        // restored or edited while this copy ran, or one in a folder this copy never read (one that appeared after
        // the start, or was made again). It is read before anything is written, and nothing it holds is lost.
        if (!loadForeignLocked(error, notices, loaded, &replacedAside, &unread))
            return false;
    }
    const QByteArray document = documentLocked();
    if (document.size() > maximumFileSize) {
        *error = QStringLiteral("with what the file held loaded, the settings would be larger than the %1 MiB a "
                                "settings file may hold")
                     .arg(maximumFileSize / (1024 * 1024));
        return false;
    }
    makeFolder(QFileInfo(m_filePath).absolutePath());
    FileIdentity written;
    const bool wrote = writeFileAtomically(*m_files, m_filePath, document, error, &written);
    if (!replacedAside.isEmpty()) {
        const QString message =
            wrote ? tr("The settings file %1 was changed outside Quillmarsh while it ran and could not be read whole "
                       "(it %2); a copy of that file was kept as %3, what could be read of it was loaded, and the "
                       "settings of the running program were written in its place.")
                        .arg(m_filePath, unread, replacedAside)
                  : tr("The settings file %1 was changed outside Quillmarsh while it ran and could not be read whole "
                       "(it %2); a copy of that file was kept as %3. The settings of the running program could not "
                       "be written in its place (%4), so the changed file still stands there.")
                        .arg(m_filePath, unread, replacedAside, *error);
        LogStore::shared().append(QStringLiteral("Defaults"), message, QStringLiteral("Warning"));
        notices.append({tr("Settings were changed outside Quillmarsh"), message});
    }
    if (!wrote)
        return false;
    m_known = written;
    m_base = m_values;
    return true;
}

bool DefaultsStore::loadForeignLocked(QString* error, Notices& notices, QStringList& loaded, QString* replacedAside,
                                      QString* unread)
{
    const std::optional<FileRead> read = readRegularFile(*m_files, m_filePath, maximumFileSize + 1);
    if (!read) {
        m_known.reset(); // gone meanwhile: nothing there to keep
        m_base.clear();
        return true;
    }
    if (read->openError == EACCES || read->openError == EPERM) {
        *error = QStringLiteral("the file there now is not one this copy may open (%1), so nothing is written over it")
                     .arg(errnoText(read->openError));
        return false;
    }
    const Parsed parsed = parsedStore(*read);
    const bool whole = parsed.problem.isEmpty();
    if (!whole) {
        // What could not be read is kept as a copy before anything is written in its place.
        const QString target = resolvedTarget(m_filePath);
        *replacedAside = asideName(target, QStringLiteral("replaced"));
        if (!keepAside(target, *replacedAside)) {
            replacedAside->clear();
            *error = QStringLiteral("it was changed outside Quillmarsh since Quillmarsh last wrote it and cannot be "
                                    "read whole (it %1), and no copy of it can be kept aside, so it is left as it is")
                         .arg(parsed.problem);
            return false;
        }
        *unread = parsed.problem;
    }
    const Merged merged = mergedValues(m_base, m_values, parsed.values, whole);
    for (const QString& key : merged.values.keys() + m_values.keys())
        if (!loaded.contains(key) && !sameValue(merged.values.value(key), m_values.value(key)))
            loaded.append(key);
    loaded.sort();
    m_values = merged.values;
    // What the file held stands for what this store last read, from here on.
    m_known = read->identity;
    m_base = parsed.values;
    if (whole) {
        QString message =
            tr("The settings file %1 was written by another copy of Quillmarsh or another program since this copy "
               "last read or wrote it; this copy loaded it, shows the settings and tile sets it holds, and adds only "
               "its own latest changes to it.")
                .arg(m_filePath);
        if (!merged.lost.isEmpty())
            message += QLatin1Char(' ')
                       + tr("The changes under %1 were not kept, since the file holds another value there now; make "
                            "them again if they are still wanted.")
                             .arg(merged.lost.join(QStringLiteral(", ")));
        LogStore::shared().append(QStringLiteral("Defaults"), message, QStringLiteral("Warning"));
        notices.append({tr("Settings were changed elsewhere"), message});
    }
    return true;
}

namespace {
// configHome() as fixConfigHome() found it, once it was called.
std::optional<QString>& fixedConfigHome()
{
    static std::optional<QString> fixed;
    return fixed;
}

// What the settings folder's stores ask before they write (guardSettingsFolder()).
DefaultsStore::WriteGate& settingsWriteGate()
{
    static DefaultsStore::WriteGate gate;
    return gate;
}
} // namespace

QString configHome()
{
    if (const std::optional<QString>& fixed = fixedConfigHome())
        return *fixed;
    // A relative path in the variable is ignored, as the XDG base directory rules say.
    const QString named = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(named))
        return QDir::cleanPath(named);
    QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home)) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user ? QFile::decodeName(user->pw_dir) : QString();
    }
    home = QDir::cleanPath(home);
    if (!QDir::isAbsolutePath(home) || home == QLatin1String("/"))
        return QString();
    return home + QStringLiteral("/.config");
}

void fixConfigHome()
{
    fixedConfigHome().reset();
    fixedConfigHome() = configHome();
}

void guardSettingsFolder(DefaultsStore::WriteGate gate)
{
    settingsWriteGate() = std::move(gate);
}

QString defaultsDirectory()
{
    const QString home = configHome();
    return home.isEmpty() ? QString() : home + QStringLiteral("/quillmarsh");
}

QString standardDefaultsPath()
{
    const QString folder = defaultsDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/com.hollowreed.Quillmarsh.json");
}

QString testSuiteDefaultsPath()
{
    const QString folder = defaultsDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/com.quillmarsh.tests.json");
}

DefaultsStore& standardDefaults()
{
    static DefaultsStore* store = [] {
        DefaultsStore::Environment env;
        env.writeGate = settingsWriteGate();
        auto* created = new DefaultsStore(standardDefaultsPath(), nullptr, env);
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return *store;
}

DefaultsStore* testSuiteStoreIfRequested(DefaultsStore& standard, const QString& suitePath)
{
    if (!standard.boolValue(QStringLiteral("isTest")).value_or(false))
        return nullptr;
    DefaultsStore::Environment env;
    env.writeGate = settingsWriteGate();
    auto* suite = new DefaultsStore(suitePath, nullptr, env);
    suite->moveToThread(standard.thread());
    return suite;
}

DefaultsStore& sharedDefaults()
{
    static DefaultsStore* store = [] {
        DefaultsStore& standard = standardDefaults();
        DefaultsStore* suite = testSuiteStoreIfRequested(standard, testSuiteDefaultsPath());
        return suite ? suite : &standard;
    }();
    return *store;
}

#include "moc_DefaultsStore.cpp"
