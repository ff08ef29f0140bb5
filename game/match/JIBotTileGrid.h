// Per-tile values of one bot search (steps, the tile a search came from, whether a tile may be
// entered) in a flat window of the tile map, with a hash map for the tiles outside it: a search
// reads arrays where it runs and stays exact wherever it goes. A grid lives for one search or one
// decision; game thread only.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"

template <typename V>
class TJITileGrid {
public:
    // The window covers Min to Max, both included.
    TJITileGrid(FIntPoint InMin, FIntPoint InMax, V InUnset)
        : Min(InMin),
          Width(InMax.X >= InMin.X ? InMax.X - InMin.X + 1 : 0),
          Height(InMax.Y >= InMin.Y ? InMax.Y - InMin.Y + 1 : 0),
          Unset(InUnset),
          Cells(static_cast<size_t>(Width) * static_cast<size_t>(Height), InUnset) {}

    V Get(FIntPoint Tile) const {
        const int32 I = IndexOf(Tile);
        if (I >= 0) return Cells[I];
        const V* Found = Outside.Find(Tile);
        return Found ? *Found : Unset;
    }
    void Set(FIntPoint Tile, V Value) {
        const int32 I = IndexOf(Tile);
        if (I >= 0)
            Cells[I] = Value;
        else
            Outside.Add(Tile, Value);
    }

private:
    int32 IndexOf(FIntPoint Tile) const {
        const int32 X = Tile.X - Min.X;
        const int32 Y = Tile.Y - Min.Y;
        return X >= 0 && Y >= 0 && X < Width && Y < Height ? Y * Width + X : -1;
    }

    FIntPoint Min;
    int32 Width;
    int32 Height;
    V Unset;
    TArray<V> Cells;
    TMap<FIntPoint, V> Outside;
};

// Steps from a bot's tile to each tile it reaches (AJIGameMode::ReachableTiles), kept in the order
// the search reached them.
class FJITileSteps {
public:
    FJITileSteps(FIntPoint Min, FIntPoint Max) : Steps(Min, Max, -1) {}

    const int32* Find(FIntPoint Tile) const {
        const int32 Index = Steps.Get(Tile);
        return Index >= 0 ? &Order[Index].Value : nullptr;
    }
    bool Contains(FIntPoint Tile) const { return Steps.Get(Tile) >= 0; }
    // The steps to a reached tile.
    int32 operator[](FIntPoint Tile) const { return Order[Steps.Get(Tile)].Value; }
    int32 Num() const { return Order.Num(); }
    // A tile reached for the first time.
    void Add(FIntPoint Tile, int32 Count) {
        Steps.Set(Tile, Order.Num());
        Order.Add({Tile, Count});
    }
    auto begin() const { return Order.begin(); }
    auto end() const { return Order.end(); }
    // For callers that keep the result as a map.
    operator TMap<FIntPoint, int32>() const {
        TMap<FIntPoint, int32> Out;
        for (const auto& Entry : Order) Out.Add(Entry.Key, Entry.Value);
        return Out;
    }

private:
    struct FEntry {
        FIntPoint Key;
        int32 Value;
    };
    TJITileGrid<int32> Steps;  // index into Order, -1 when not reached
    TArray<FEntry> Order;
};
