// The lobby and the seven arenas as text grids compiled into the program, one character per tile.
// Row 0 is the top row (smallest Y); character c of row r is tile (origin.X + c, origin.Y + r).
// Grid 0 is the lobby; grid g (1..7) is arena g - 1. Every machine builds the arena from these
// same rows, so no map data is ever sent.
#pragma once

#include "engine/core/String.h"

inline constexpr int32 NumArenaGrids = 8;

// The rows of grid GridIndex; an empty list for an index outside 0..7.
const TArray<FString>& GetArenaGrid(int32 GridIndex);
