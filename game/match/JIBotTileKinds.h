// The tile kinds the bots' searches read, at the cost of a byte read: a copy of the kind of every
// tile of the grids' bounding box, raised duel walls read as solid, taken again whenever the map's
// kinds or walls may have changed (their change count or the map's revision moved), so the kind is
// always the map's own. Tiles outside the box are read from the map. Game thread only.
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
    // AJIWorld::GetTileKind of the map, exactly. A tile of the box, copied since the map's last
    // change, is read in line; every other read calls out.
    EJITileKind Get(const FJITileMap& InMap, FIntPoint Tile) {
        if (&InMap == Map && InMap.TileKinds.ChangeCount() == Copied && InMap.Revision == CopiedRevision) {
            const uint32 X = static_cast<uint32>(Tile.X) - static_cast<uint32>(Box.Min.X);
            const uint32 Y = static_cast<uint32>(Tile.Y) - static_cast<uint32>(Box.Min.Y);
            if (X < static_cast<uint32>(Width) && Y < static_cast<uint32>(Height))
                return Kinds[static_cast<size_t>(Y) * static_cast<size_t>(Width) + X];
        }
        return GetOther(InMap, Tile);
    }
    // No tile outside the grids has a kind and no two grids touch, so a walk never leaves the grid
    // it starts in. Counted again whenever the map's entries change (their count or EntryRevision):
    // destroyed tiles and duel walls change kinds only.
    bool KeepsToGrids(const FJITileMap& InMap);

private:
    EJITileKind GetOther(const FJITileMap& InMap, FIntPoint Tile);
    void Index(const FJITileMap& InMap);

    const FJITileMap* Map = nullptr;
    FJITileWindow Box{{0, 0}, {-1, -1}};
    int32 Width = 0;
    int32 Height = 0;
    // Per tile of the box, its kind as the map reads it (None for a tile it has not, Solid under a
    // raised duel wall): a byte a tile, so a search's reads stay on few lines.
    TArray<EJITileKind> Kinds;
    uint32 Copied = 0;          // the map's change count when Kinds was copied
    uint32 CopiedRevision = 0;  // and its revision
    // What KeepsToGrids last found, and for which map, entry count and entry revision.
    const FJITileMap* ClosedMap = nullptr;
    int32 ClosedEntries = -1;
    uint32 ClosedRevision = 0;
    bool bClosed = false;
};
