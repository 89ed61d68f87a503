#pragma once

#include "Core/Interaction/DropAction.h"
#include "Features/Tiles/TileService.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

// A tile service that records what the frame asks of it. Its operation follows the copy-or-move rule with the
// setting it is given (a folder's answer), or is fixed (a shelf's or script's).
class FakeTileService : public TileService {
public:
    DragOperation dragOperation(bool altHeld, bool moveAllowed) const override
    {
        ++operationQueries;
        offered = fixedOperation ? *fixedOperation : dropOperation(altHeld, defaultAction, moveAllowed);
        return *offered;
    }
    bool dropFiles(const DropPayload& payload) override
    {
        drops.append(payload);
        return acceptDrops;
    }
    void tap() override { ++taps; }
    void showMenu(const QRect& bounds, QWidget* window) override
    {
        menuBounds.append(bounds);
        menuWindow = window;
    }
    void paste(const QStringList& paths) override { pastes.append(paths); }

    SettingDefaultAction defaultAction = SettingDefaultAction::move;
    std::optional<DragOperation> fixedOperation;
    bool acceptDrops = true;
    mutable int operationQueries = 0;
    // The operation answered last.
    mutable std::optional<DragOperation> offered;
    QList<DropPayload> drops;
    int taps = 0;
    QList<QRect> menuBounds;
    QPointer<QWidget> menuWindow;
    QList<QStringList> pastes;
};
