#pragma once

#include "Model/FolderTile.h"

class DataModel;

// What the data model needs of the application state: the panel size recomputations, the refresh of a new folder
// tile and the model that is shown now. The application state registers itself once it exists; a model used before
// that only saves.
class DataModelHost {
public:
    virtual ~DataModelHost() = default;
    // Recomputes the control panel's grid and window sizes with no window size given.
    virtual void recalculatePanelSizes() = 0;
    // Schedules the action panel's size computation on the GUI thread.
    virtual void recalculateActionPanelSizeAsync() = 0;
    // Fills a new folder record's reachability and icon.
    virtual void refreshFolderTile(const FolderTilePtr& record) = 0;
    // The model on screen now (may be null).
    virtual DataModel* currentDataModel() const = 0;
};

// The registered host (the application state), or null before it exists.
DataModelHost* dataModelHost();
// Registers (or with null, unregisters) the host. The application state calls this when it becomes the shared state
// and again with null when it goes.
void setDataModelHost(DataModelHost* host);
