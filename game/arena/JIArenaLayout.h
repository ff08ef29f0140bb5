// The fixed facts of one arena, derived from its grid when the tile map is built.
#pragma once

#include "engine/core/Math.h"

struct FJIArenaLayout {
    FIntPoint Origin;  // tile of the grid's first character
    FIntPoint Size;    // columns, rows
    TArray<FIntPoint> RedSpawns;
    TArray<FIntPoint> BlueSpawns;
    TArray<FIntPoint> Cannons;
    FVector Centre;  // world position of the middle of the grid
    bool bHasDuelRing = false;
    TArray<FIntPoint> DuelTiles;
    TArray<FIntPoint> RingWallTiles;  // around the duel tiles, row by row
    FIntPoint LeopardTile;            // where the leopard comes back
    int32 MaxBombs = 3;               // highest bomb limit a BombPlus pickup raises its taker to
    int32 HuntMinX = 0;               // column band of the leopard's hunt and the seagull's drops
    int32 HuntMaxX = 0;
};
