/*
 * Starts a tile's script with the files dropped on it. A drop must first name a local, absolute
 * script; then, inside the callback of the sandbox access, the command is built from the script
 * and the dropped paths and passed to the platform's launcher. An unusable path and a refused
 * access share one helper, which logs and flips the record's failure flag, while a failed launch
 * is logged only.
 */
#include "Features/Tiles/ScriptTile/ScriptTileService.h"

#include "Platform/PlatformServices.h"
#include "Services/Log.h"
#include "Services/Sandbox.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kDropFunction = QStringLiteral("dropFiles(sender:)");
} // namespace

namespace {
// Whether the kernel runs the file itself: it starts with "#!" or is an ELF program.
bool startsAsExecutable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Four bytes are enough for both tests. A shorter file gives a shorter head, which can still
    // match "#!" but not the ELF mark.
    const QByteArray head = file.read(4);
    // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
    // of the escape.
    return head.startsWith("#!")
           || head
                  == QByteArray("\x7f"
                                "ELF",
                                4);
}
} // namespace

ScriptCommand scriptCommand(const QString& scriptPath, const QList<QUrl>& files)
{
    QStringList paths;
    paths.reserve(files.size());
    // A URL that is not local gives an empty string, which still takes its place among the
    // arguments.
    for (const QUrl& url : files)
        paths.append(url.toLocalFile());
    const QFileInfo script(scriptPath);
    // The execute bit alone is not enough: directories carry it too, and the kernel turns down a
    // text file without "#!", so such a script goes to the shell below.
    if (script.isFile() && script.isExecutable() && startsAsExecutable(scriptPath))
        return {scriptPath, paths};
    // For /a/run.sh without the execute bit and a dropped "/b/x y", the program is /bin/sh and the
    // arguments are /a/run.sh and "/b/x y".
    return {scriptShell, QStringList{scriptPath} + paths};
}

QString printedPathList(const QStringList& paths)
{
    QStringList quoted;
    quoted.reserve(paths.size());
    for (const QString& path : paths) {
        QString text;
        // Two more for the surrounding quotes; escapes can still make the text grow beyond this.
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

DragOperation ScriptTileService::dragOperation(bool, bool) const
{
    return DragOperation::copy;
}

namespace {
// A drop the script's access refused: nothing runs, but the tile flashes red and one warning says which script could
// not be reached and why, so that the drop does not vanish without a trace.
void refuseDrop(const ScriptTilePtr& record, const QString& reason)
{
    const QUrl& script = record->path();
    QLOG_AT(GlintrowLogLevel::Warning, QString(), kDropFunction,
            QStringLiteral("The files dropped on the tile of the script %1 were refused: the script cannot be reached "
                           "(%2).")
                .arg(script.isLocalFile() ? script.toLocalFile() : script.toString(), reason));
    // The view flashes on the change of this flag, so it is flipped rather than set; neither value
    // means failure by itself.
    record->setFlashFail(!record->flashFail());
}
} // namespace

bool ScriptTileService::dropFiles(const DropPayload& payload)
{
    if (!m_scriptTile)
        return false;
    const QUrl script = m_scriptTile->path();
    // The script is named by a local, absolute path: anything else is not a script this program can start.
    if (!script.isLocalFile() || !QFileInfo(script.toLocalFile()).isAbsolute()) {
        refuseDrop(m_scriptTile, QStringLiteral("it is not a local file"));
        return false;
    }

    // The callback writes this local by reference and the return below reads it, so access() has
    // to run the callback before it returns.
    bool launched = false;
    Sandbox::shared().access(script, [&](const SandboxAccessResult& result) {
        if (!result.isSuccess()) {
            refuseDrop(m_scriptTile, result.reason);
            return;
        }
        // A drop without files starts nothing and answers false, with no flash and no warning.
        if (payload.paths.isEmpty())
            return;
        const QList<QUrl> urls = payload.urls();
        const ScriptCommand command = scriptCommand(script.toLocalFile(), urls);
        QStringList dropped;
        for (const QUrl& url : urls)
            dropped.append(url.toLocalFile());
        QLOG_AT(GlintrowLogLevel::Debug, QString(), kDropFunction,
                QStringLiteral("Opening ") + printedPathList(dropped) + QStringLiteral(" in Script Editor"));
        const auto& launcher = platform().scriptLauncher;
        if (!launcher)
            return;
        QString error;
        launched = launcher->launch(command.program, command.arguments, &error);
        if (!launched)
            QLOG_AT(GlintrowLogLevel::Warning, QString(), kDropFunction,
                    QStringLiteral("Failed to run script: ") + error);
    });
    return launched;
}
