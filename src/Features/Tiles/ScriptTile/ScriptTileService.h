#pragma once

#include "Features/Tiles/TileService.h"
#include "Model/ScriptTile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The service of a script tile: a drop hands the dropped files to the tile's script. Nothing else: no tap, no menu.
class ScriptTileService final : public TileService {
public:
    explicit ScriptTileService(ScriptTilePtr scriptTile) : m_scriptTile(std::move(scriptTile)) {}

    // Copy, whatever the keys and the setting: the script only gets the files' paths, and a source told "move" may
    // delete its files once the drop is over.
    DragOperation dragOperation(bool altHeld) const override;
    // Inside the access of the script's bookmark, starts the script with the dropped files. Answers whether it
    // started; without a bookmark, without files or when the launch fails nothing is handed over.
    bool dropFiles(const DropPayload& payload) override;
    void tap() override {}
    void showMenu(const QRect&, QWidget*) override {}

    const ScriptTilePtr& scriptTile() const { return m_scriptTile; }

private:
    ScriptTilePtr m_scriptTile;
};

// The program that runs a script, and its arguments for a drop: the script's path, then each dropped file's path in
// drop order. Handed over as a list, so a name with blanks, quotes, "$" or ";" stays one argument.
inline const QString scriptShell = QStringLiteral("/bin/sh");
QStringList scriptArguments(const QString& scriptPath, const QList<QUrl>& files);

// A list of paths as the log shows it: ["a", "b"], with quotes, backslashes and line breaks escaped.
QString printedPathList(const QStringList& paths);
