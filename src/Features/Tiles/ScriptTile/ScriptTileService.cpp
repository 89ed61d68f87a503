#include "Features/Tiles/ScriptTile/ScriptTileService.h"

#include "Platform/PlatformServices.h"
#include "Services/Log.h"
#include "Services/Sandbox.h"

#include <QFileInfo>

namespace {
const QString kDropFunction = QStringLiteral("dropFiles(sender:)");
} // namespace

QStringList scriptArguments(const QString& scriptPath, const QList<QUrl>& files)
{
    QStringList arguments{scriptPath};
    for (const QUrl& url : files)
        arguments.append(url.toLocalFile());
    return arguments;
}

QString printedPathList(const QStringList& paths)
{
    QStringList quoted;
    quoted.reserve(paths.size());
    for (const QString& path : paths) {
        QString text;
        text.reserve(path.size() + 2);
        text += QLatin1Char('"');
        for (const QChar c : path) {
            switch (c.unicode()) {
            case '"':
                text += QStringLiteral("\\\"");
                break;
            case '\\':
                text += QStringLiteral("\\\\");
                break;
            case '\n':
                text += QStringLiteral("\\n");
                break;
            case '\r':
                text += QStringLiteral("\\r");
                break;
            case '\t':
                text += QStringLiteral("\\t");
                break;
            default:
                text += c;
            }
        }
        text += QLatin1Char('"');
        quoted.append(text);
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

DragOperation ScriptTileService::dragOperation(bool) const
{
    return DragOperation::copy;
}

bool ScriptTileService::dropFiles(const DropPayload& payload)
{
    if (!m_scriptTile)
        return false;
    const QUrl script = m_scriptTile->path();
    // The script is named by a local, absolute path: anything else is not a script this program can start.
    if (!script.isLocalFile() || !QFileInfo(script.toLocalFile()).isAbsolute())
        return false;

    bool launched = false;
    Sandbox::shared().access(script, [&](const SandboxAccessResult& result) {
        if (!result.isSuccess() || payload.urls.isEmpty())
            return;
        const QStringList arguments = scriptArguments(script.toLocalFile(), payload.urls);
        QLOG_AT(GlintrowLogLevel::Debug, QString(), kDropFunction,
                QStringLiteral("Opening %1 in Script Editor").arg(printedPathList(arguments.mid(1))));
        const auto& launcher = platform().scriptLauncher;
        if (!launcher)
            return;
        QString error;
        launched = launcher->launch(scriptShell, arguments, &error);
        if (!launched)
            QLOG_AT(GlintrowLogLevel::Debug, QString(), kDropFunction,
                    QStringLiteral("Failed to run script: ") + error);
    });
    return launched;
}
