# Writes OUT, the tile kinds' header IN with one kind more in front, "unnamed", which no switch names.
# Usage: cmake -DIN=src/Model/Tile.h -DOUT=.../Model/Tile.h -P unnamed_tile_kind.cmake
file(READ ${IN} header)
string(REPLACE "enum class TileType {" "enum class TileType { unnamed," kinds "${header}")
if(kinds STREQUAL header)
  message(FATAL_ERROR "${IN} declares no `enum class TileType {`")
endif()
file(WRITE ${OUT} "${kinds}")
