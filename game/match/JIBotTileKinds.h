// The tile kinds the bots' searches read, at the cost of an array read: for every tile of the
// grids' bounding box the bots remember where its entry stands in the tile map's list and check
// that entry's key at each read, so the kind is always the map's own, however the map was changed
// (a changed kind is read in place; a map whose entries moved is indexed again). Duel walls are
// looked up once per revision of the map. Tiles outside the box are read from the map. Game thread
// only.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "game/arena/JITileMap.h"
#include "game/module/JITileKind.h"

// The rectangle a search keeps in arrays, both corners included.
struct FJITileWindow {
    FIntPoint Min;
    FIntPoint Max;
};

class FJIBotTileKinds {
public:
    // AJIWorld::GetTileKind of the map, exactly. An indexed tile of a map without duel walls whose
    // entry still stands where it was is read in line; every other read calls out.
    EJITileKind Get(const FJITileMap& InMap, FIntPoint Tile) {
        if (&InMap == Map && InMap.DuelWallTiles.IsEmpty()) {
            const uint32 X = static_cast<uint32>(Tile.X) - static_cast<uint32>(Box.Min.X);
            const uint32 Y = static_cast<uint32>(Tile.Y) - static_cast<uint32>(Box.Min.Y);
            if (X < static_cast<uint32>(Width) && Y < static_cast<uint32>(Height)) {
                const int32 Entry = Entries[static_cast<size_t>(Y) * static_cast<size_t>(Width) + X];
                if (Entry >= 0 && Entry < InMap.TileKinds.Num()) {
                    const auto& Pair = InMap.TileKinds.begin()[Entry];
                    if (Pair.Key == Tile) return Pair.Value;
                }
            }
        }
        return GetOther(InMap, Tile);
    }
    // No tile outside the grids has a kind and no two grids touch, so a walk never leaves the grid
    // it starts in. Counted again whenever the map's entries change (their count or EntryRevision):
    // destroyed tiles and duel walls change kinds only.
    bool KeepsToGrids(const FJITileMap& InMap);

private:
    // Whether a tile was a duel wall, apart from the entries: only a duel reads it.
    struct FWall {
        uint32 Revision = 0;  // the map's revision + 1 when bWall was read
        bool bWall = false;
    };
    EJITileKind GetOther(const FJITileMap& InMap, FIntPoint Tile);
    void Index(const FJITileMap& InMap);

    const FJITileMap* Map = nullptr;
    FJITileWindow Box{{0, 0}, {-1, -1}};
    int32 Width = 0;
    int32 Height = 0;
    // Per tile of the box, its index in the map's list of tile kinds (-1 when it had none): four
    // bytes a tile, so a search's reads stay on few lines.
    TArray<int32> Entries;
    TArray<FWall> Walls;
    // What KeepsToGrids last found, and for which map, entry count and entry revision.
    const FJITileMap* ClosedMap = nullptr;
    int32 ClosedEntries = -1;
    uint32 ClosedRevision = 0;
    bool bClosed = false;
};
