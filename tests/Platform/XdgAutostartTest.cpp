/*
 * Checks the quoting of a program path for an Exec line, then switching the login entry on and off
 * in real files. The switching tests work in temporary folders, so the user's own autostart folder
 * stays untouched. One passes the folder to the constructor, the other leaves it to be found
 * through the environment.
 */
#include "Platform/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(XdgAutostart, QuotesTheExecArgumentAsTheDesktopEntryFormatSays)
{
    const struct {
        QString program;
        // Two layers of escaping add up here: quoting puts one backslash before a quote, backtick,
        // dollar or backslash, and the file's string escaping doubles every backslash. So $ gets
        // two in front and a lone backslash becomes four, while % is doubled as a field code.
        QString exec;
    } cases[] = {
        {QStringLiteral("/usr/bin/quillmarsh"), QStringLiteral("\"/usr/bin/quillmarsh\"")},
        {QStringLiteral("/opt/My Apps/quill%marsh"), QStringLiteral("\"/opt/My Apps/quill%%marsh\"")},
        {QStringLiteral("/a\"b`c$d"), QStringLiteral("\"/a\\\\\"b\\\\`c\\\\$d\"")},
        {QStringLiteral("/back\\slash"), QStringLiteral("\"/back\\\\\\\\slash\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgAutostart::quoteExecArgument(c.program), c.exec) << qPrintable(c.program);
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
    // The newline on both sides makes the match a whole line, not part of another key or value.
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/home/u/My Apps/quill%%marsh\"\n")) << entry.constData();

    ASSERT_TRUE(login.setEnabled(false, &error));
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    EXPECT_TRUE(QFile::exists(neighbour));
    EXPECT_TRUE(login.setEnabled(false, &error)); // already off: nothing to do
}

TEST(XdgAutostart, FollowsXdgConfigHomeAndMakesTheFolder)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    XdgAutostart login(QStringLiteral("/usr/bin/quillmarsh"));
    QString error;
    // EXPECT rather than ASSERT, as a failed ASSERT would return before the variable is put back.
    EXPECT_TRUE(login.setEnabled(true, &error)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(config.path() + QStringLiteral("/autostart/com.hollowreed.Quillmarsh.desktop")));
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
