#pragma once

#include "Features/Tiles/TileService.h"
#include "Model/ScriptTile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The service of a script tile: a drop hands the dropped files to the tile's script. Nothing else: no tap, no menu,
// no paste.
class ScriptTileService final : public TileService {
public:
    explicit ScriptTileService(ScriptTilePtr scriptTile) : m_scriptTile(std::move(scriptTile)) {}

    // Copy, whatever the keys and the setting: the script only gets the files' paths, and a source told "move" may
    // delete its files once the drop is over.
    DragOperation dragOperation(bool altHeld, bool moveAllowed) const override;
    // Inside the access of the script's bookmark, starts the script with the dropped files. Answers whether it
    // started; without a bookmark, without files or when the launch fails nothing is handed over. Without a bookmark
    // that gives access, the tile flashes its failure and one warning names the script and why it cannot be reached.
    bool dropFiles(const DropPayload& payload) override;
    void tap() override {}
    void showMenu(const QRect&, QWidget*) override {}
    // A script tile takes no pastes.
    void paste(const QStringList&) override {}

    const ScriptTilePtr& scriptTile() const { return m_scriptTile; }

private:
    ScriptTilePtr m_scriptTile;
};

// How a script is run for a drop, as the desktop runs a file: an executable file is executed directly, so its "#!"
// line chooses the interpreter (an executable without one, or other than machine code, is a shell script, as the
// shells take it); a file without the execute bit runs through /bin/sh. The dropped files' paths follow in drop
// order, each an argument of its own: a name with blanks, quotes, "$(...)", ";", a leading "-" or a line break stays
// one argument and is never read as a command.
struct ScriptCommand {
    QString program;
    QStringList arguments;
};
inline const QString scriptShell = QStringLiteral("/bin/sh");
ScriptCommand scriptCommand(const QString& scriptPath, const QList<QUrl>& files);

// A list of paths as the log shows it: ["a", "b"], with quotes, backslashes and line breaks escaped.
QString printedPathList(const QStringList& paths);
