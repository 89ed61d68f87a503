#pragma once

#include "Platform/LoginItem.h"

#include <QString>

// Launch at login through the XDG autostart folder: a desktop entry of our own,
// $XDG_CONFIG_HOME/autostart/com.hollowreed.Quillmarsh.desktop, that starts `program` while it exists (its TryExec).
// Switching off removes that one file and nothing else. A link at the entry's place is not an entry: it shows as off,
// and is neither written through nor removed.
class XdgAutostart : public LoginItem {
public:
    // `autostartDir` empty: the user's autostart folder.
    explicit XdgAutostart(QString program, QString autostartDir = QString());

    bool isEnabled() const override;
    bool setEnabled(bool enabled, QString* error) override;

    QString entryPath() const;
    // The whole desktop entry written for `program`.
    static QByteArray entry(const QString& program);
    // `argument` quoted for an Exec line: in double quotes, with `"`, `` ` ``, `$` and `\` escaped, and `%` doubled;
    // then escaped as a desktop entry string.
    static QString quoteExecArgument(const QString& argument);
    // `value` escaped as a desktop entry string: backslash, line feed, tab and carriage return.
    static QString escapeString(const QString& value);

    static inline const QString fileName = QStringLiteral("com.hollowreed.Quillmarsh.desktop");

private:
    QString m_program;
    QString m_dir;
};
