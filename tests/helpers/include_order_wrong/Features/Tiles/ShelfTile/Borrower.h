#pragma once

// A tile kind that borrows from another kind's folder: the check must refuse it.
#include "Features/Tiles/FolderTile/FolderTileRenderer.h"
