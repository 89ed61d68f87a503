#pragma once

#include "Model/TileRecord.h"
#include "Root/AppState.h"
#include "Root/DataModel.h"

// The record that `tile` has in one of the current set's lists (`&DataModel::folderTiles`, ...), or null when there
// is no data model or no such record: what every renderer looks up before it builds a tile.
template <typename RecordPtr>
RecordPtr modelRecordForTile(AppState* appState, const QList<RecordPtr>& (DataModel::*list)() const,
                             const QUuid& tileId)
{
    const DataModel* model = appState ? appState->dataModel() : nullptr;
    return model ? recordForTile((model->*list)(), tileId) : nullptr;
}

// What a renderer hands the frames it builds to draw by, or null without a state.
inline const TileFrameState* tileFrameStateOf(const AppState* appState)
{
    return appState ? appState->tileFrameState() : nullptr;
}
