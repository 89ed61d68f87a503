#include "Platform/Linux/XdgAutostart.h"
#include "support/PlantedLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kUser = 1001;

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A value of a desktop entry as a desktop environment reads it: with the string escapes of the file format undone.
QString unescaped(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        text += next == QLatin1Char('n')   ? QChar('\n')
                : next == QLatin1Char('t') ? QChar('\t')
                : next == QLatin1Char('r') ? QChar('\r')
                : next == QLatin1Char('s') ? QChar(' ')
                                           : next;
    }
    return text;
}

// Reads an Exec value back as a desktop environment does: first the string escapes of the file format, then the
// quoting of the Exec key. Empty when the value is not one quoted argument.
QString programOfExec(const QString& value)
{
    const QString text = unescaped(value);
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return {};
    QString program;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char('"'))
            return {};
        else if (text[i] == QLatin1Char('%') && text[i + 1] == QLatin1Char('%'))
            ++i;
        program += text[i];
    }
    return program;
}

TEST(XdgAutostart, QuotesTheExecArgumentAsTheDesktopEntryFormatSays)
{
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {QStringLiteral("/usr/bin/quillmarsh"), QStringLiteral("\"/usr/bin/quillmarsh\"")},
        {QStringLiteral("/opt/My Apps/quill%marsh"), QStringLiteral("\"/opt/My Apps/quill%%marsh\"")},
        {QStringLiteral("/a\"b`c$d"), QStringLiteral("\"/a\\\\\"b\\\\`c\\\\$d\"")},
        {QStringLiteral("/back\\slash"), QStringLiteral("\"/back\\\\\\\\slash\"")},
        {QStringLiteral("/a\nb\tc\rd"), QStringLiteral("\"/a\\nb\\tc\\rd\"")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XdgAutostart::quoteExecArgument(c.program), c.exec) << qPrintable(c.program);
        EXPECT_EQ(programOfExec(c.exec), c.program) << qPrintable(c.program);
    }
}

// The entry names its program twice: to start (Exec) and to check that it is still installed (TryExec), so that a
// removed program is not started at every login. Each stays one line, however odd the path.
TEST(XdgAutostart, TheEntryStartsItsProgramOnlyWhileItExistsAndEachPathStaysOneLine)
{
    for (const QString& program : {QStringLiteral("/usr/bin/quillmarsh"), QStringLiteral("/opt/My Apps/quill%marsh"),
                                   QStringLiteral("/opt/odd\nX-Injected=true\r\nHidden=true\t/back\\slash")}) {
        const QStringList lines = QString::fromUtf8(XdgAutostart::entry(program)).split(QLatin1Char('\n'));
        const QStringList execLines = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
        ASSERT_EQ(execLines.size(), 1) << qPrintable(program);
        EXPECT_EQ(programOfExec(execLines.first().mid(5)), program);
        const QStringList tryExecLines = lines.filter(QRegularExpression(QStringLiteral("^TryExec=")));
        ASSERT_EQ(tryExecLines.size(), 1) << qPrintable(program);
        EXPECT_EQ(unescaped(tryExecLines.first().mid(8)), program);
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^(X-Injected|Hidden)="))), QStringList());
    }
}

TEST(XdgAutostart, OnWritesOurEntryAndOffRemovesOnlyIt)
{
    QTemporaryDir config;
    const QString dir = config.filePath(QStringLiteral("autostart"));
    QDir().mkpath(dir);
    const QString neighbour = dir + QStringLiteral("/other.desktop");
    {
        QFile f(neighbour);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nExec=other\n");
    }
    XdgAutostart login(QStringLiteral("/home/u/My Apps/quill%marsh"), dir);
    EXPECT_FALSE(login.isEnabled());

    QString error;
    ASSERT_TRUE(login.setEnabled(true, &error)) << qPrintable(error);
    EXPECT_TRUE(login.isEnabled());
    EXPECT_EQ(login.entryPath(), dir + QStringLiteral("/com.hollowreed.Quillmarsh.desktop"));
    const QByteArray entry = read(login.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/home/u/My Apps/quill%%marsh\"\n")) << entry.constData();
    // As the desktop's own tools read it.
    if (const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        !validator.isEmpty()) {
        QProcess validate;
        validate.start(validator, {login.entryPath()});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().constData();
    }

    ASSERT_TRUE(login.setEnabled(false, &error));
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    EXPECT_TRUE(QFile::exists(neighbour));
    EXPECT_TRUE(login.setEnabled(false, &error)); // already off: nothing to do
}

// A run as root on a user's folders writes the entry as that user could: through a link the user put in its place,
// neither root's own file nor another user's is written, and nothing appears beside them; the entry the user's own
// folder gets is the user's.
TEST(XdgAutostart, ARunAsRootNeverWritesThroughALinkTheUserPlanted)
{
    PlantedLinks planted;
    if (!planted.ready())
        GTEST_SKIP() << "a run as root on another user's folder needs root";
    QTemporaryDir config;
    ASSERT_EQ(::chown(QFile::encodeName(config.path()).constData(), kUser, kUser), 0);
    const QString dir = config.filePath(QStringLiteral("autostart"));
    XdgAutostart login(QStringLiteral("/usr/bin/quillmarsh"), dir);
    const std::string before = planted.snapshot();
    for (const QString& target : planted.targets()) {
        SCOPED_TRACE(qPrintable(target));
        QFile::remove(login.entryPath());
        ASSERT_TRUE(login.setEnabled(true, nullptr)); // the user's own entry, in a folder it made as the user
        ASSERT_TRUE(QFile::remove(login.entryPath()));
        ASSERT_TRUE(QFile::link(target, login.entryPath()));
        QString error;
        EXPECT_FALSE(login.setEnabled(true, &error));
        EXPECT_EQ(planted.snapshot(), before);
    }
    QFile::remove(login.entryPath());
    ASSERT_TRUE(login.setEnabled(true, nullptr));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(login.entryPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser);
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser);
}

TEST(XdgAutostart, FollowsXdgConfigHomeAndMakesTheFolder)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    XdgAutostart login(QStringLiteral("/usr/bin/quillmarsh"));
    QString error;
    EXPECT_TRUE(login.setEnabled(true, &error)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(config.path() + QStringLiteral("/autostart/com.hollowreed.Quillmarsh.desktop")));
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace

// A link at the entry's place is not an entry of ours, whatever it leads to: launch at login shows as off, switching it
// on is refused with why (and writes nothing through the link), and switching it off leaves the link.
TEST(XdgAutostart, ALinkAtTheEntrysPlaceIsNoEntry)
{
    QTemporaryDir config;
    const QString dir = config.filePath(QStringLiteral("autostart"));
    QDir().mkpath(dir);
    XdgAutostart login(QStringLiteral("/usr/bin/quillmarsh"), dir);
    const QString elsewhere = config.filePath(QStringLiteral("elsewhere.desktop"));
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(XdgAutostart::entry(QStringLiteral("/usr/bin/quillmarsh")));
    }
    ASSERT_TRUE(QFile::link(elsewhere, login.entryPath()));
    EXPECT_FALSE(login.isEnabled());
    QString error;
    EXPECT_FALSE(login.setEnabled(true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is a link"))) << qPrintable(error);
    EXPECT_TRUE(login.setEnabled(false, &error));
    EXPECT_TRUE(QFileInfo(login.entryPath()).isSymLink());
    EXPECT_EQ(read(elsewhere), XdgAutostart::entry(QStringLiteral("/usr/bin/quillmarsh")));
}
