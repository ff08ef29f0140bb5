// The static tile data of the whole game: one tile map of every tile of the eight grids, the
// rectangle (zone) of each grid, one layout per arena and the lobby's position lists.
//
// It is built from the compiled-in grids when the object is made, so a host and every client hold
// the same data without sending any; only the destroyed tiles and the raised duel walls change it
// later. The arena actor owns it (AJIWorld derives from it); tests build it on its own.
// Game thread only. Lookups never fail: a tile in no grid reads None or -1.
#pragma once

#include "engine/core/Math.h"
#include "game/arena/JIArenaGrids.h"
#include "game/arena/JIArenaLayout.h"
#include "game/module/JITileKind.h"
#include "game/module/JITypes.h"

inline constexpr int32 NumArenas = NumArenaGrids - 1;
inline constexpr int32 JITileSize = 100;  // world units per tile

// Chooses prop variants and angles per tile, alike on every machine: the unsigned 32-bit
// (X * 73856093) XOR (Y * 19349663), each product modulo 2^32.
constexpr uint32 TileHash(int32 X, int32 Y) {
    return (static_cast<uint32>(X) * 73856093u) ^ (static_cast<uint32>(Y) * 19349663u);
}
constexpr uint32 TileHash(FIntPoint Tile) { return TileHash(Tile.X, Tile.Y); }

// The marker of a tile that was never found.
inline constexpr FIntPoint JINoTile{2147483647, 2147483647};

struct FJIZones {
    FIntPoint Origin[NumArenaGrids];
    FIntPoint Size[NumArenaGrids];
};

// The live kinds of the tiles: a map of tile to kind that takes a new change count at every change
// it may take (a tile added or removed, a kind written through Add, or a pointer or iterator
// handed out for writing, counted when handed out), so that a reader may keep what it read while
// the count stands. A kind is written through such a pointer at once, before the map is read again.
class FJITileKindMap {
public:
    using FMap = TMap<FIntPoint, EJITileKind>;

    FJITileKindMap() = default;
    FJITileKindMap(const FJITileKindMap& From) : Map(From.Map) {}
    FJITileKindMap& operator=(const FJITileKindMap& From) {
        Map = From.Map;
        Changes = NextCount();
        return *this;
    }
    FJITileKindMap& operator=(const FMap& From) {
        Map = From;
        Changes = NextCount();
        return *this;
    }
    int32 Num() const { return Map.Num(); }
    bool IsEmpty() const { return Map.IsEmpty(); }
    bool Contains(FIntPoint Tile) const { return Map.Contains(Tile); }
    const EJITileKind* Find(FIntPoint Tile) const { return Map.Find(Tile); }
    EJITileKind FindRef(FIntPoint Tile) const { return Map.FindRef(Tile); }
    TArray<FIntPoint> GetKeys() const { return Map.GetKeys(); }
    auto begin() const { return Map.begin(); }
    auto end() const { return Map.end(); }
    const FMap& AsMap() const { return Map; }

    EJITileKind* Find(FIntPoint Tile) {
        Changes = NextCount();
        return Map.Find(Tile);
    }
    EJITileKind& Add(FIntPoint Tile, EJITileKind Kind) {
        Changes = NextCount();
        return Map.Add(Tile, Kind);
    }
    EJITileKind& FindOrAdd(FIntPoint Tile) {
        Changes = NextCount();
        return Map.FindOrAdd(Tile);
    }
    EJITileKind& operator[](FIntPoint Tile) { return FindOrAdd(Tile); }
    int32 Remove(FIntPoint Tile) {
        Changes = NextCount();
        return Map.Remove(Tile);
    }
    void Empty() {
        Changes = NextCount();
        Map.Empty();
    }
    auto begin() {
        Changes = NextCount();
        return Map.begin();
    }
    auto end() { return Map.end(); }

    // Names the map's state: one count is never seen twice, by this map or any other (a map made
    // anew at a freed one's address included). Only equality means anything.
    uint32 ChangeCount() const { return Changes; }

private:
    static uint32 NextCount() {
        static uint32 Count = 0;
        return ++Count;
    }

    FMap Map;
    uint32 Changes = NextCount();
};

class FJITileMap {
public:
    FJITileMap();

    // Solid under a raised duel wall, else the tile's kind; None outside every grid.
    EJITileKind GetTileKind(FIntPoint Tile) const;
    // Red for the red team and hat pads, Blue for the blue ones, None otherwise.
    EJITeam TeamOfTile(FIntPoint Tile) const;
    // Index of the tile in its side's hat-pad list, or -1.
    int32 HatPadIndex(FIntPoint Tile) const;
    // Map vote of the tile's pad (0..4), or -1.
    int32 MapPadIndex(FIntPoint Tile) const;
    // The first grid whose rectangle holds the tile, or -1 (the gaps between grids).
    int32 ZoneOf(FIntPoint Tile) const;

    // Every tile gets its grid kind back (a tile added to the live list since goes), then each listed
    // tile of the map becomes Floor.
    void ApplyDestroyedTiles(const TArray<FIntPoint>& Tiles);
    // The listed tiles read Solid until the next call.
    void SetDuelWallTiles(const TArray<FIntPoint>& Walls);

    TArray<FIntPoint> LobbySpawnTiles;  // lobby dots of row 9 and below, grid order
    TArray<FIntPoint> RedHatPads;       // index = hat vote on the red side
    TArray<FIntPoint> BlueHatPads;      // index = hat vote on the blue side
    TArray<FIntPoint> MapPads;          // index = map vote
    TArray<FJIArenaLayout> Layouts;     // index = arena index = grid index - 1
    FVector LobbyCentre;
    FIntPoint RankBoardTile = JINoTile;
    FJITileKindMap TileKinds;                    // live kinds
    TMap<FIntPoint, EJITileKind> PristineKinds;  // as parsed; never changed
    TSet<FIntPoint> DuelWallTiles;
    FJIZones Zones;
    // Counts the changes of destroyed tiles and duel walls, for readers that keep kinds a while.
    uint32 Revision = 0;
    // Counts the times ApplyDestroyedTiles replaced the live list's entries (tiles added to it went),
    // for readers that keep what the entries are; a tile added to the list changes its count.
    uint32 EntryRevision = 0;

protected:
    void ParseGrid(const TArray<FString>& Rows, FIntPoint Origin, int32 GridIndex);
    void DeriveDuelRing(FJIArenaLayout& Layout);
};
