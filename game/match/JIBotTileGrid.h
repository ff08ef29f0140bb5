// Per-tile values of one bot search (steps, the tile a search came from, whether a tile may be
// entered) in a flat window of the tile map, with a hash map for the tiles outside it: a search
// reads arrays where it runs and stays exact wherever it goes. A grid kept for the next search is
// reset, not rebuilt: its cells remember which reset wrote them, so a new search neither allocates
// nor clears (a grid of flags clears its bits, a few words). Game thread only.
#pragma once

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "game/match/JIBotTileKinds.h"
#include "game/module/JITileKind.h"
#include "game/module/JITypes.h"

class AJIPenguin;
class FJITileMap;

// The rectangle of Start's grid within Radius of Start, or the box within Radius (at most 40) when
// Start lies in no grid. Tiles beyond it still count, through the grids' hash maps.
FJITileWindow BotSearchWindow(const FJITileMap* Map, FIntPoint Start, int32 Radius);

// A danger horizon within which no bomb blasts: no tile is in danger.
inline constexpr float JINoDanger = -std::numeric_limits<float>::infinity();

// Cells holding N copies of Value. A value whose bytes are all alike (0, -1) is stored as bytes:
// the compiler fills a wider type one cell at a time, and the searches clear a grid each.
template <typename V>
void FillCells(TArray<V>& Cells, size_t N, V Value) {
    static_assert(std::is_trivially_copyable_v<V>);
    unsigned char Bytes[sizeof(V)];
    std::memcpy(Bytes, &Value, sizeof(V));
    bool bAlike = true;
    for (size_t I = 1; I < sizeof(V); ++I) bAlike &= Bytes[I] == Bytes[0];
    if (!bAlike) {
        Cells.assign(N, Value);
        return;
    }
    Cells.resize(N);
    if (N > 0) std::memset(Cells.data(), Bytes[0], N * sizeof(V));
}

template <typename V>
class TJITileGrid {
public:
    explicit TJITileGrid(V InUnset = V()) : Unset(InUnset) {}
    // The window covers Min to Max, both included.
    TJITileGrid(FIntPoint InMin, FIntPoint InMax, V InUnset) : Unset(InUnset) { Reset(InMin, InMax); }

    void Reset(const FJITileWindow& W) { Reset(W.Min, W.Max); }
    // Every tile unset again, over a new window.
    void Reset(FIntPoint InMin, FIntPoint InMax) {
        Min = InMin;
        Width = InMax.X >= InMin.X ? InMax.X - InMin.X + 1 : 0;
        Height = InMax.Y >= InMin.Y ? InMax.Y - InMin.Y + 1 : 0;
        const size_t Size = static_cast<size_t>(Width) * static_cast<size_t>(Height);
        if constexpr (bBits) {
            // A window holds a few thousand tiles at most: its bits are cleared in a few lines.
            Bits.assign((Size + 63) / 64, 0);
        } else {
            if (Cells.size() < Size) Cells.resize(Size, FCell{});
            if (++Stamp == StampEnd) {  // after so many resets every cell is marked anew
                Cells.assign(Cells.size(), FCell{});
                Stamp = 1;
            }
        }
        if (!Outside.IsEmpty()) Outside.Empty();
    }

    // The cell of Next, the tile beside the tile of cell I in JIDirDeltas[K].
    int32 CellBeside(int32 I, FIntPoint Next, int32 K) const { return CellOf(Next); }

    // The window's cells are read in line; only tiles outside it call out, to the hash map.
    V Get(FIntPoint Tile) const { return GetAt(CellOf(Tile), Tile); }
    void Set(FIntPoint Tile, V Value) { SetAt(CellOf(Tile), Tile, Value); }

    // A tile's cell, -1 outside the window, for a search that reads a tile and then writes it:
    // GetAt and SetAt take the cell with its tile.
    int32 CellOf(FIntPoint Tile) const { return IndexOf(Tile); }
    V GetAt(int32 I, FIntPoint Tile) const {
        if (I >= 0) {
            if constexpr (bBits)
                return (Bits[static_cast<uint32>(I) >> 6] >> (I & 63) & 1) != 0 ? !Unset : Unset;
            else if constexpr (bPacked)
                return Cells[I] >> ValueBits == Stamp ? static_cast<V>(static_cast<FBits>(Cells[I])) : Unset;
            else
                return Cells[I].Stamp == Stamp ? Cells[I].Value : Unset;
        }
        return GetOutside(Tile);
    }
    void SetAt(int32 I, FIntPoint Tile, V Value) {
        if (I >= 0) {
            if constexpr (bBits) {
                uint64& Word = Bits[static_cast<uint32>(I) >> 6];
                const uint64 Bit = uint64{1} << (I & 63);
                Word = Value != Unset ? Word | Bit : Word & ~Bit;
            } else if constexpr (bPacked) {
                Cells[I] = static_cast<FCell>(Stamp << ValueBits | static_cast<FBits>(Value));
            } else {
                Cells[I] = FCell{Stamp, Value};
            }
        } else {
            SetOutside(Tile, Value);
        }
    }

private:
    // Cold lines are what a search pays for most, so small values take little room. A flag is one
    // bit of the window's bits, which a reset clears: whether a tile is shut or marked reads a
    // line or two for a whole grid of the map. A code of one byte shares two bytes with its stamp
    // and a count of two bytes shares a word with it.
    static constexpr bool bBits = std::is_same_v<V, bool>;
    static constexpr bool bPacked = !bBits && sizeof(V) <= 2 && std::is_trivially_copyable_v<V>;
    static constexpr uint32 ValueBits = 8 * sizeof(V);
    using FBits = std::conditional_t<sizeof(V) == 1, uint8, uint16>;
    struct FStamped {
        uint32 Stamp = 0;
        V Value{};
    };
    using FCell = std::conditional_t<bPacked, std::conditional_t<sizeof(V) == 1, uint16, uint32>, FStamped>;
    static constexpr uint32 StampEnd = bPacked ? 1u << (8 * sizeof(FCell) - ValueBits) : 0;
    // Unsigned offsets: one comparison per axis, and no overflow for tiles far off (JINoTile).
    int32 IndexOf(FIntPoint Tile) const {
        const uint32 X = static_cast<uint32>(Tile.X) - static_cast<uint32>(Min.X);
        const uint32 Y = static_cast<uint32>(Tile.Y) - static_cast<uint32>(Min.Y);
        return X < static_cast<uint32>(Width) && Y < static_cast<uint32>(Height)
                   ? static_cast<int32>(Y) * Width + static_cast<int32>(X)
                   : -1;
    }
    [[gnu::noinline]] V GetOutside(FIntPoint Tile) const {
        const V* Found = Outside.Find(Tile);
        return Found ? *Found : Unset;
    }
    [[gnu::noinline]] void SetOutside(FIntPoint Tile, V Value) { Outside.Add(Tile, Value); }

    FIntPoint Min{0, 0};
    int32 Width = 0;
    int32 Height = 0;
    V Unset;
    uint32 Stamp = 0;
    TArray<FCell> Cells;
    TArray<uint64> Bits;  // flags only: bit Y * Width + X
    TMap<FIntPoint, V> Outside;
};

// Per-tile values of one search over a grid that no walk leaves, in a flat array over the grid
// with a ring of cells around it: the interface of TJITileGrid, where a tile outside the window
// reads unset and keeps nothing, as no search enters one, and a step from a cell of the window
// reads the cell beside it, in the ring at worst, without a bounds check. A reset clears the
// array, a few lines.
template <typename V>
class TJIClosedGrid {
public:
    explicit TJIClosedGrid(V InUnset) : Unset(InUnset) {}
    void Reset(const FJITileWindow& InW) {
        SetWindow(InW);
        FillCells(Cells, static_cast<size_t>(Pitch) * static_cast<size_t>(Height + 2), Unset);
    }
    void Reset(FIntPoint InMin, FIntPoint InMax) { Reset(FJITileWindow{InMin, InMax}); }
    // Over a new window, each cell, the ring's included, the value of Values (row by row).
    void Reset(const FJITileWindow& InW, const TArray<V>& Values) {
        SetWindow(InW);
        Cells = Values;
    }
    int32 CellOf(FIntPoint Tile) const {
        const uint32 X = static_cast<uint32>(Tile.X) - static_cast<uint32>(Min.X);
        const uint32 Y = static_cast<uint32>(Tile.Y) - static_cast<uint32>(Min.Y);
        return X < static_cast<uint32>(Width) && Y < static_cast<uint32>(Height)
                   ? (static_cast<int32>(Y) + 1) * Pitch + static_cast<int32>(X) + 1
                   : -1;
    }
    // The cell of Next, the tile beside the tile of cell I (one of the window) in JIDirDeltas[K]:
    // a cell of the window or its ring, so the reads and writes after it need no bounds check.
    int32 CellBeside(int32 I, FIntPoint Next, int32 K) const {
        const int32 Beside = I + Offsets[K];
        if (Beside < 0) __builtin_unreachable();
        return Beside;
    }
    V GetAt(int32 I, FIntPoint) const { return I >= 0 ? Cells[static_cast<size_t>(I)] : Unset; }
    void SetAt(int32 I, FIntPoint, V Value) {
        if (I >= 0) Cells[static_cast<size_t>(I)] = Value;
    }
    V Get(FIntPoint Tile) const { return GetAt(CellOf(Tile), Tile); }
    void Set(FIntPoint Tile, V Value) { SetAt(CellOf(Tile), Tile, Value); }

private:
    void SetWindow(const FJITileWindow& InW) {
        Min = InW.Min;
        Width = InW.Max.X >= InW.Min.X ? InW.Max.X - InW.Min.X + 1 : 0;
        Height = InW.Max.Y >= InW.Min.Y ? InW.Max.Y - InW.Min.Y + 1 : 0;
        Pitch = Width + 2;
        for (int32 K = 0; K < 4; ++K) Offsets[K] = JIDirDeltas[K].Y * Pitch + JIDirDeltas[K].X;
    }

    FIntPoint Min{0, 0};
    int32 Width = 0;
    int32 Height = 0;
    int32 Pitch = 2;
    int32 Offsets[4] = {};
    V Unset;
    TArray<V> Cells;
};

// Which tiles of a grid that no walk leaves one search may enter, a byte a tile over the grid (its
// cells those of TJIClosedGrid over the same window): the grid's walkable tiles, kept while the
// map's kinds and walls stand, less the tiles closed for the search. A goal flag shares the byte.
// A grid for the way through walls also opens the breakable walls, which nothing closes.
class FJIPassGrid {
public:
    enum : uint8 { Open = 1, Goal = 2, Wall = 4 };
    // Every walkable tile of the window open (and with bWalls every breakable wall), nothing else,
    // and no goal.
    void Reset(const FJITileWindow& W, const FJITileMap& Map, FJIBotTileKinds& Kinds, bool bWalls = false);
    void Close(FIntPoint Tile) {
        const int32 I = Cells.CellOf(Tile);
        const uint8 V = Cells.GetAt(I, Tile);
        Cells.SetAt(I, Tile, V & Wall ? V : V & ~Open);
    }
    // A tile of the window open whatever it is (the tile a search starts from).
    void OpenTile(FIntPoint Tile) {
        const int32 I = Cells.CellOf(Tile);
        Cells.SetAt(I, Tile, Cells.GetAt(I, Tile) | Open);
    }
    void MarkGoal(FIntPoint Tile) {
        const int32 I = Cells.CellOf(Tile);
        Cells.SetAt(I, Tile, Cells.GetAt(I, Tile) | Goal);
    }
    int32 CellOf(FIntPoint Tile) const { return Cells.CellOf(Tile); }
    int32 CellBeside(int32 I, int32 K) const { return Cells.CellBeside(I, {}, K); }
    bool IsOpen(int32 I) const { return Cells.GetAt(I, {}) & Open; }
    bool IsGoal(int32 I) const { return Cells.GetAt(I, {}) & Goal; }
    // The cells of the window, the ring's included.
    int32 NumCells() const { return Walkable.Num(); }

private:
    TJIClosedGrid<uint8> Cells{0};
    // The walkable tiles of the window, and what they were read from.
    TArray<uint8> Walkable;
    const FJITileMap* WalkMap = nullptr;
    FJITileWindow WalkWindow{{0, 0}, {-1, -1}};
    uint32 WalkChanges = 0;
    uint32 WalkRevision = 0;
    bool bWalkWalls = false;
};

// Steps from a bot's tile to each tile it reaches (AJIGameMode::ReachableTiles), kept in the order
// the search reached them.
class FJITileSteps {
public:
    FJITileSteps() : Steps(-1) {}
    FJITileSteps(FIntPoint Min, FIntPoint Max) : Steps(Min, Max, -1) {}

    // Nothing reached, over a new window.
    void Reset(FIntPoint Min, FIntPoint Max) {
        Steps.Reset(Min, Max);
        Order.clear();
    }
    const int32* Find(FIntPoint Tile) const {
        const int32 Index = Steps.Get(Tile);
        return Index >= 0 ? &Order[Index].Value : nullptr;
    }
    bool Contains(FIntPoint Tile) const { return Steps.Get(Tile) >= 0; }
    // The steps to a reached tile.
    int32 operator[](FIntPoint Tile) const { return Order[Steps.Get(Tile)].Value; }
    int32 Num() const { return Order.Num(); }
    // The I-th tile reached and its steps.
    FIntPoint TileAt(int32 I) const { return Order[I].Key; }
    int32 StepsAt(int32 I) const { return Order[I].Value; }
    // A tile reached for the first time; in line, as the searches add every tile they reach.
    [[gnu::always_inline]] void Add(FIntPoint Tile, int32 Count) {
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

// A node of a search that keeps its way back: the tile it came from and its steps (-1 unreached).
struct FJISearchNode {
    FIntPoint From{0, 0};
    int32 Steps = -1;
};

// Tiles by rank for the searches that take the lowest rank first, each rank's tiles last pushed
// first. Each entry keeps the steps it was queued with and the tile's cell in the search's grid
// (which the search takes it with, rather than finding the cell again), so a search tells an entry made stale
// by a shorter way without ranking it again. A search takes every rank from its first up, one by one; while
// it takes one, it pushes ranks only a little above it, so a ring of a few buckets holds the ranks near the
// one taken, in storage that stays warm from search to search. A rank farther up (a far goal seeded at the
// start) waits in a side list until the ring reaches it, and goes in before anything pushed later; a rank
// already passed is never taken, so it is not kept.
struct FJIRankedTile {
    FIntPoint Tile;
    int32 Steps;
    int32 At = -1;
};
class FJIRankQueue {
public:
    void Reset() {
        for (TArray<FJIRankedTile>& Bucket : Ring) Bucket.clear();
        Later.clear();
        LeastLater = INT_MAX;
        Current = -1;
        Top = -1;
    }
    [[gnu::always_inline]] void Push(int32 Rank, FIntPoint Tile, int32 Steps, int32 At) {
        Top = FMath::Max(Top, Rank);
        if (Rank - Current < Span) {
            if (Rank >= Current) Ring[Rank & (Span - 1)].Add({Tile, Steps, At});
            return;
        }
        Later.Add({Rank, {Tile, Steps, At}});
        LeastLater = FMath::Min(LeastLater, Rank);
    }
    // The highest rank pushed since the reset, -1 for none.
    int32 Highest() const { return Top; }
    // The tiles of Rank, which the search takes now: the ranks below it are done.
    TArray<FJIRankedTile>& operator[](int32 Rank) {
        Current = Rank;
        if (LeastLater - Rank < Span) Admit();
        return Ring[Rank & (Span - 1)];
    }

private:
    static constexpr int32 Span = 16;  // a power of two above the steepest rise of any search
    struct FLater {
        int32 Rank;
        FJIRankedTile Entry;
    };
    // The waiting entries that the ring now reaches, in the order they were pushed.
    [[gnu::noinline]] void Admit() {
        size_t Kept = 0;
        LeastLater = INT_MAX;
        for (const FLater& L : Later) {
            if (L.Rank - Current < Span) {
                Ring[L.Rank & (Span - 1)].Add(L.Entry);
            } else {
                Later[Kept++] = L;
                LeastLater = FMath::Min(LeastLater, L.Rank);
            }
        }
        Later.resize(Kept);
    }

    TArray<FJIRankedTile> Ring[Span];
    TArray<FLater> Later;
    int32 LeastLater = INT_MAX;
    int32 Current = -1;  // the rank taken last
    int32 Top = -1;
};

// What a goal-directed search heads for: tiles, each with the steps by which the goals may lie
// nearer (1 for a tile whose neighbours are the goals), and the least distance less those steps:
// the estimate no walk beats, read for every tile such a search queues.
class FJIGoalTiles {
public:
    void Reset() {
        X.clear();
        Y.clear();
        Slack.clear();
    }
    void Add(FIntPoint Tile, int32 InSlack) {
        X.Add(Tile.X);
        Y.Add(Tile.Y);
        Slack.Add(InSlack);
    }
    int32 Nearest(FIntPoint Tile) const {
        int32 Least = INT_MAX;
        const int32 N = X.Num();
        for (int32 I = 0; I < N; ++I) {
            const int32 DX = X[I] - Tile.X;
            const int32 DY = Y[I] - Tile.Y;
            const int32 D = (DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY) - Slack[I];
            Least = D < Least ? D : Least;
        }
        return Least > 0 ? Least : 0;
    }

private:
    TArray<int32> X;
    TArray<int32> Y;
    TArray<int32> Slack;
};

// Steps over one grid of the tile map in flat arrays, for the searches of one moment that share
// what may be entered (the thaw choice), read from a pass grid over the grid. Only for a grid that
// no walk leaves: a tile outside the window is never entered.
class FJIGridSteps {
public:
    // Searches over the pass grid's window, which it must outlive.
    void Reset(const FJIPassGrid& InPass) { Pass = &InPass; }
    bool Holds(FIntPoint Tile) const { return Pass->CellOf(Tile) >= 0; }

    // The fewest steps from Start, a tile of the window, to each of the four tiles beside Centre
    // (in JIDirDeltas order) through open tiles, into Out; -1 for one that is shut or that lies
    // more than Limit steps off. Start itself counts 0 steps, open or not. With bFirst only the
    // fewest over the four is sought and returned (-1 for none), and Out is left partly filled.
    // Best first (A*) by the steps plus the distance to Centre less one.
    int32 StepsBeside(FIntPoint Start, FIntPoint Centre, int32 Limit, bool bFirst, int32 Out[4]) {
        int32 Goals[4];
        int32 Left = 0;
        for (int32 K = 0; K < 4; ++K) {
            Out[K] = -1;
            Goals[K] = -1;
            const FIntPoint Goal = Centre + JIDirDeltas[K];
            if (Goal == Start) {
                Out[K] = 0;
                if (bFirst) return 0;
                continue;
            }
            const int32 I = Pass->CellOf(Goal);
            if (I < 0 || TileDistance(Goal, Start) > Limit || !Pass->IsOpen(I)) continue;
            Goals[K] = I;
            ++Left;
        }
        if (Left == 0) return -1;
        const auto Estimate = [&](FIntPoint Tile) {
            const int32 DX = Tile.X - Centre.X;
            const int32 DY = Tile.Y - Centre.Y;
            const int32 D = (DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY) - 1;
            return D > 0 ? D : 0;
        };
        const int32 First = Estimate(Start);
        if (First > Limit) return -1;
        Steps.assign(static_cast<size_t>(Pass->NumCells()), -1);
        for (TArray<FEntry>& Bucket : Ring) Bucket.clear();
        const int32 StartAt = Pass->CellOf(Start);
        Steps[static_cast<size_t>(StartAt)] = 0;
        Ring[First % 3].Add({Start, StartAt, 0});
        // A step changes the estimate by one at most: the ranks pushed while one is taken lie
        // within two above it, so three buckets in turn hold them all.
        for (int32 Rank = First; Rank <= Limit; ++Rank) {
            TArray<FEntry>& Bucket = Ring[Rank % 3];
            while (!Bucket.IsEmpty()) {
                const FEntry E = Bucket.Last();
                Bucket.pop_back();
                const int32 At = E.At;
                if (Steps[static_cast<size_t>(At)] != E.Steps) continue;  // reached since on a shorter way
                // A goal lies beside Centre, so its estimate is 0 and its rank its steps.
                if (E.Steps == Rank)
                    for (int32 K = 0; K < 4; ++K)
                        if (Goals[K] == At && Out[K] < 0) {
                            Out[K] = E.Steps;
                            if (bFirst) return E.Steps;
                            if (--Left == 0) return E.Steps;
                        }
                const int32 Next = E.Steps + 1;
                for (int32 K = 0; K < 4; ++K) {
                    const int32 I = Pass->CellBeside(At, K);
                    const int32 Known = Steps[static_cast<size_t>(I)];
                    if (Known >= 0 ? Known <= Next : !Pass->IsOpen(I)) continue;
                    const FIntPoint Tile = E.Tile + JIDirDeltas[K];
                    const int32 NextRank = Next + Estimate(Tile);
                    if (NextRank > Limit) continue;
                    Steps[static_cast<size_t>(I)] = static_cast<int8>(Next);
                    Ring[NextRank % 3].Add({Tile, I, Next});
                }
            }
        }
        return -1;
    }

private:
    struct FEntry {
        FIntPoint Tile;
        int32 At;  // the tile's cell
        int32 Steps;
    };
    const FJIPassGrid* Pass = nullptr;
    TArray<int8> Steps;  // -1 unreached; the limits stay far below 127
    TArray<FEntry> Ring[3];
};

// Every bomb's blast tiles as a decision last listed them, with what they were listed from (the
// bombs' tiles and ranges, the map's kinds and walls).
struct FJIDangerMemo {
    struct FBomb {
        FIntPoint Tile;
        int32 Range;
    };
    bool bListed = false;
    const void* Map = nullptr;
    uint32 Revision = 0;
    int32 Entries = 0;
    uint32 Changes = 0;
    TArray<FBomb> Bombs;
    TArray<FIntPoint> Tiles;
    TArray<int32> Ends;  // per bomb, in the bombs' order: the end of its tiles
};

// Where a bot found no way to its goals: the tiles its search took, and the tiles it was refused
// beside them. While every tile of the rim is still refused, no walk from a tile inside leads out.
struct FJIBotPocket {
    TArray<FIntPoint> Inside;
    TArray<FIntPoint> Rim;
    void Reset() {
        Inside.clear();
        Rim.clear();
    }
};

// The grids and queue that the bots' searches reuse from one search to the next; each search
// resets what it uses, and no search runs inside another one that uses the same grid.
struct FJIBotScratch {
    FJIBotTileKinds Kinds;
    // The planner's grids over a grid that no walk leaves.
    FJIPassGrid Pass;
    FJIPassGrid WallPass;  // the way through walls
    TJIClosedGrid<uint8> ClosedFrom{0};
    TJIClosedGrid<int16> ClosedSteps{-1};
    TJITileGrid<uint8> From{0};  // how a breadth-first search came to each tile (FirstStep)
    TJITileGrid<FJISearchNode> Nodes;
    TJITileGrid<bool> Shut{false};
    TJITileGrid<bool> Marks{false};
    // Steps of a search: no walk is longer than the grids hold tiles, far below 2^15.
    TJITileGrid<int16> Steps{-1};
    TArray<FIntPoint> Queue;
    // A search in flat arrays over its window (the "Bomb Bay" way through walls, FlatSearch): the
    // tile each came from, and each tile's flags (a goal, asked, open).
    TArray<int32> FlatFrom;
    TArray<uint8> FlatFlags;
    FJIGoalTiles Goals;
    FJIRankQueue Ranked;
    FJITileSteps Reach;  // the deciding bot's own reach
    // Counts the decisions; 0 while none runs, when no danger list is kept.
    uint32 Decision = 0;
    uint32 LastDecision = 0;
    FJIDangerMemo Danger;
    // Each bot's last walk out of a shut-in check (BotCanReachAny); a bot taken off drops its own.
    TMap<const void*, TArray<FIntPoint>> Ways;
    // Each bot's pocket from the last shut-in check that found none of its goals (BotCanReachAny).
    TMap<const void*, FJIBotPocket> Pockets;
    // The lists a brain builds at each decision keep their storage for the next one; no brain runs
    // inside another, and each list belongs to one brain step.
    TArray<AJIPenguin*> UpFoes;
    TArray<AJIPenguin*> FrozenFoes;
    TArray<AJIPenguin*> FrozenMates;
    TArray<FIntPoint> StrikeTiles;  // in front of the ready enemies
    TArray<FIntPoint> TurnTiles;    // beside the ready enemies
    TArray<FIntPoint> ThawGoal;
    TArray<FIntPoint> ThawAround;
    TArray<int32> ThawSteps;
    TArray<FIntPoint> ChaseGoals;
    TArray<FIntPoint> WallGoals;
    TArray<FIntPoint> WallCentres;
    TArray<FIntPoint> WallPath;
    TArray<FIntPoint> OneGoal;
    TArray<FIntPoint> Blast;
    FJIGridSteps ThawGrid;
};
