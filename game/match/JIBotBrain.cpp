// The bots' frame and senses: the think schedule, the lobby walk and votes, fleeing bombs, the
// planner, the brain of each map and the small moves the brains share.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>

#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIBlastRules.h"
#include "game/match/JIBotTileGrid.h"
#include "game/match/JIGameMode.h"

namespace {

constexpr float ThinkInterval[3] = {0.25f, 0.15f, 0.08f};
constexpr float DashChance[3] = {0.f, 0.04f, 0.1f};
constexpr float PlayDangerHorizon = 1.9f;
constexpr float BombBayDangerHorizon = 3.f;
constexpr int32 PlannerCap = 900;
constexpr int32 FleeCap = 400;
// A search radius that takes in the whole of any grid.
constexpr int32 WholeGrid = 1 << 20;
// The tiles within Radius steps of one, at most.
constexpr int32 TilesWithin(int32 Radius) { return 2 * Radius * Radius + 2 * Radius + 1; }
// Tiles a planner search takes breadth first before it searches from the goals back; more than 6,
// so that a goal found from the goals back is one of the far ones that allow a dash.
constexpr int32 PlannerNearTiles = 16;
// The most steps from a neighbour of the bot to a goal that the search from the goals back takes:
// the goal then lies within Bound + 1 steps, and what the breadth-first search would have queued
// by then within Bound + 2, fewer tiles than the planner's cap.
constexpr int32 PlannerFarBound = 18;
static_assert(TilesWithin(PlannerFarBound + 2) < PlannerCap, "the cap would end some far searches");

constexpr int32 GuardReach = 12;
constexpr int32 GuardedWithin = 2;
// Spreads the name hash before the map and hat picks take their bits.
constexpr uint32 VoteMix = 0x9E3779B1u;

bool HasSwitch(const char* Name) { return FParse::Param(FCommandLine::Get(), Name); }

void ReleaseKey(AJIPenguin* Bot) { Bot->bKeyHeld = false; }

// FNV-1a over the lower-cased name: the same name picks the same pads on every run.
uint32 NameHash(const FString& Name) {
    uint32 H = 2166136261u;
    for (const char C : Name.ToLower()) {
        H ^= static_cast<uint8>(C);
        H *= 16777619u;
    }
    return H;
}

// The tiles taken by others (BotBlockedTiles), each handed to Visit; a tile may come more than once.
template <typename FVisit>
void ForEachBlocked(const AJIGameMode& GM, const AJIPenguin* Bot, FVisit Visit) {
    // Read in place: the visits spawn no actor.
    for (AJIPenguin* P : GM.GetWorld()->ActorsOf<AJIPenguin>())
        if (P != Bot) Visit(P->Tile);
    for (const FJIBombRecord& Bomb : GM.Bombs)
        if (Bomb.bPlaced) Visit(Bomb.Tile);
    if (AJILeopard* Leopard = GM.GetLiveLeopard()) Visit(Leopard->Tile);
}

// The tiles of the bombs that blast within Horizon, in the bombs' order, as BlastTiles gives them;
// Ends, when given, receives for every bomb the end of its tiles in Out.
void ListDanger(const AJIGameMode& GM, float Horizon, TArray<FIntPoint>& Out, TArray<int32>* Ends = nullptr) {
    const float T = GM.Now();
    const AJIWorld* Arena = GM.GetArenaWorld();
    const auto KindOf = [&](FIntPoint Tile) {
        return Arena ? GM.BotTileKind(Arena, Tile) : EJITileKind::None;
    };
    for (const FJIBombRecord& Bomb : GM.Bombs) {
        if (Bomb.ExplodeAt - T < Horizon) JIBlastRules::AppendBlastTiles(Bomb.Tile, Bomb.Range, KindOf, Out);
        if (Ends) Ends->Add(Out.Num());
    }
}

// Whether the memo's blast tiles are those of the bombs now: the same map, unchanged in its kinds
// and walls, and the same bombs in the same order, each on its tile with its range.
bool DangerListed(const AJIGameMode& GM, const FJIDangerMemo& Memo) {
    const AJIWorld* Arena = GM.GetArenaWorld();
    if (!Memo.bListed || Memo.Map != Arena || Memo.Bombs.Num() != GM.Bombs.Num()) return false;
    if (Arena && (Memo.Revision != Arena->Revision || Memo.Entries != Arena->TileKinds.Num() ||
                  Memo.Changes != Arena->TileKinds.ChangeCount()))
        return false;
    for (int32 I = 0; I < GM.Bombs.Num(); ++I)
        if (Memo.Bombs[I].Tile != GM.Bombs[I].Tile || Memo.Bombs[I].Range != GM.Bombs[I].Range) return false;
    return true;
}

// The tiles of the bombs that blast within Horizon (BombDangerTiles), each handed to Visit. The
// decisions list every bomb's blast once and read the list again, for any horizon and at any time,
// while nothing it is listed from changed (a bomb placed or gone, a fuse, a wall broken); outside a
// decision they are listed each time.
template <typename FVisit>
void ForEachDanger(const AJIGameMode& GM, float Horizon, FVisit Visit) {
    if (GM.Bombs.IsEmpty() || Horizon == JINoDanger) return;
    FJIBotScratch& Scratch = GM.BotScratch;
    if (Scratch.Decision == 0) {
        TArray<FIntPoint> Tiles;
        ListDanger(GM, Horizon, Tiles);
        for (const FIntPoint& Tile : Tiles) Visit(Tile);
        return;
    }
    FJIDangerMemo& Memo = Scratch.Danger;
    if (!DangerListed(GM, Memo)) {
        const AJIWorld* Arena = GM.GetArenaWorld();
        Memo.bListed = true;
        Memo.Map = Arena;
        Memo.Revision = Arena ? Arena->Revision : 0;
        Memo.Entries = Arena ? Arena->TileKinds.Num() : 0;
        Memo.Changes = Arena ? Arena->TileKinds.ChangeCount() : 0;
        Memo.Bombs.clear();
        for (const FJIBombRecord& Bomb : GM.Bombs) Memo.Bombs.Add({Bomb.Tile, Bomb.Range});
        Memo.Tiles.clear();
        Memo.Ends.clear();
        ListDanger(GM, std::numeric_limits<float>::infinity(), Memo.Tiles, &Memo.Ends);
    }
    // Each bomb's blast is the listed one; its fuse and the time say whether it counts.
    const float T = GM.Now();
    int32 Begin = 0;
    for (int32 I = 0; I < GM.Bombs.Num(); ++I) {
        const int32 End = Memo.Ends[I];
        if (GM.Bombs[I].ExplodeAt - T < Horizon)
            for (int32 At = Begin; At < End; ++At) Visit(Memo.Tiles[At]);
        Begin = End;
    }
}

// Whether W is the whole of Start's grid, and no walk leaves that grid.
bool IsWholeClosedGrid(const FJITileMap& Map, FJIBotTileKinds& Kinds, FIntPoint Start,
                       const FJITileWindow& W) {
    const int32 Zone = Map.ZoneOf(Start);
    return Zone >= 0 && W.Min == Map.Zones.Origin[Zone] &&
           W.Max == Map.Zones.Origin[Zone] + Map.Zones.Size[Zone] - FIntPoint(1, 1) &&
           Kinds.KeepsToGrids(Map);
}

// The tiles a search of the bot may not enter (AJIGameMode::BotShutTiles), each handed to Visit.
template <typename FVisit>
void ForEachShut(const AJIGameMode& GM, const AJIPenguin* Bot, float Horizon, const TArray<FIntPoint>* Avoid,
                 FVisit Visit) {
    ForEachBlocked(GM, Bot, Visit);
    ForEachDanger(GM, Horizon, Visit);
    if (Avoid)
        for (const FIntPoint& Tile : *Avoid) Visit(Tile);
}

// A goal of BotStepsToAny: one of the Tiles, or a tile beside one of the Centres.
[[gnu::always_inline]] inline bool IsGoalTile(FIntPoint Tile, const TArray<FIntPoint>& Tiles,
                                              const TArray<FIntPoint>& Centres) {
    for (const FIntPoint& Goal : Tiles)
        if (Goal == Tile) return true;
    for (const FIntPoint& C : Centres)
        if (TileDistance(C, Tile) == 1) return true;
    return false;
}

// Breadth-first search from Start; returns the first step toward the first tile Accept takes, or
// JINoTile when the cap is reached or nothing is accepted. Queued counts the tiles queued so far.
// With a Budget, a search that took that many tiles without accepting one stops there and returns
// Unfinished. Pass and Accept are asked of a tile with its cell in a grid over W (TJITileGrid::CellOf).
constexpr FIntPoint Unfinished{-2147483647 - 1, 0};
template <typename FFrom, typename FPass, typename FAccept>
FIntPoint FirstStep(FJIBotScratch& Scratch, FFrom& From, const FJITileWindow& W, FIntPoint Start, int32 Cap,
                    FPass Pass, FAccept Accept, int32& Queued, int32 Budget = INT_MAX) {
    // Each tile keeps how the search came to it in a byte: unseen, refused, the start, or queued
    // from the tile one step back against JIDirDeltas[Code - CameBy].
    enum : uint8 { Unseen = 0, Refused = 1, Begun = 2, CameBy = 3 };
    From.Reset(W.Min, W.Max);
    TArray<FIntPoint>& Queue = Scratch.Queue;
    Queue.clear();
    Queue.Add(Start);
    From.Set(Start, Begun);
    Queued = 1;
    for (int32 Head = 0; Head < Queue.Num(); ++Head) {
        if (Queued >= Cap) return JINoTile;
        if (Head >= Budget) return Unfinished;
        const FIntPoint Tile = Queue[Head];
        const int32 At = From.CellOf(Tile);
        if (Accept(Tile, At)) {
            if (Tile == Start) return Start;
            FIntPoint Step = Tile;
            for (;;) {
                const FIntPoint Back = Step - JIDirDeltas[From.Get(Step) - CameBy];
                if (Back == Start) return Step;
                Step = Back;
            }
        }
        for (int32 K = 0; K < 4; ++K) {
            const FIntPoint Next = Tile + JIDirDeltas[K];
            const int32 Cell = From.CellBeside(At, Next, K);
            if (From.GetAt(Cell, Next) != Unseen) continue;
            if (!Pass(Next, Cell)) {
                From.SetAt(Cell, Next, Refused);
                continue;
            }
            From.SetAt(Cell, Next, static_cast<uint8>(CameBy + K));
            Queue.Add(Next);
            ++Queued;
        }
    }
    return JINoTile;
}

// Best first over the rank buckets (A*): the seeded tiles, then their neighbours, each ranked by its
// steps plus Estimate, which no walk beats; ranks are taken in rising order, the last tile pushed
// to a bucket first. Steps holds each tile's steps (-1 unreached); a tile queued again on a shorter
// way is taken at its new rank and skipped at its old one. Enter is asked of a neighbour that was
// never queued (its Steps below 0), with its cell, and keeps what it refuses. A neighbour ranked
// over Bound is left out and sets bCut. Visit is handed each tile as it is taken and ends the
// search when it says so; so does RankDone, asked after each rank. True when one of them ended it.
template <typename FSteps, typename FEnter, typename FEstimate, typename FVisit, typename FRankDone>
bool RankedSearch(FJIRankQueue& Ranked, FSteps& Steps, int32 First, int32 Bound, FEnter Enter,
                  FEstimate Estimate, FVisit Visit, FRankDone RankDone, bool& bCut) {
    for (int32 Rank = First; Rank <= Ranked.Highest(); ++Rank) {
        TArray<FJIRankedTile>& Bucket = Ranked[Rank];
        while (!Bucket.IsEmpty()) {
            const FIntPoint Tile = Bucket.Last().Tile;
            const int32 Here = Bucket.Last().Steps;
            const int32 At = Bucket.Last().At;
            Bucket.pop_back();
            if (Steps.GetAt(At, Tile) != Here) continue;  // queued again since, on a shorter way
            if (Visit(Tile, Here)) return true;
            for (int32 K = 0; K < 4; ++K) {
                const FIntPoint Next = Tile + JIDirDeltas[K];
                const int32 Cell = Steps.CellBeside(At, Next, K);
                const int32 Known = Steps.GetAt(Cell, Next);
                if (Known >= 0 ? Known <= Here + 1 : !Enter(Next, Cell, Known)) continue;
                const int32 NextRank = Here + 1 + Estimate(Next);
                if (NextRank > Bound) {
                    bCut = true;
                    continue;
                }
                Steps.SetAt(Cell, Next, Here + 1);
                Ranked.Push(NextRank, Next, Here + 1, Cell);
            }
        }
        if (RankDone()) return true;
    }
    return false;
}

// FirstStep's answer for goals more than Bound + 1 steps away, found from the goals back (A*).
// The breadth-first search takes the neighbours in JIDirDeltas order at every tile, so it first
// dequeues the goal whose shortest way reads first in that order, and that way starts with the
// first neighbour of Start that lies on a shortest way to a goal: the search back takes the
// neighbour with the fewest steps to a goal, the first of them on ties. A tile ranks by its steps
// plus its distance to the nearest open neighbour, which no walk beats, and within a rank by the
// index of that neighbour (the first of the nearest), which never falls along a walk either: so
// each tile is taken at its fewest steps, and the first neighbour taken is the answer, with no
// need to take the rest of its rank. Unfinished when no neighbour lies within Bound steps of a
// goal and some tile was left out for its rank, JINoTile when no way leads from a goal to a
// neighbour at all. Keeps its steps in Steps (-2 for a tile that may not be entered). Pass as for
// FirstStep.
template <typename FSteps, typename FPass>
FIntPoint StepFromGoals(FJIBotScratch& Scratch, FSteps& Steps, const FJITileWindow& W, FIntPoint Start,
                        const TArray<FIntPoint>& Goals, FPass Pass, int32 Bound) {
    constexpr int32 Shut = -2;
    Steps.Reset(W);
    Steps.Set(Start, Shut);
    uint32 OpenMask = 0;  // bit I for an open neighbour in JIDirDeltas[I]
    for (int32 I = 0; I < 4; ++I)
        if (const FIntPoint Tile = Start + JIDirDeltas[I]; Pass(Tile, Steps.CellOf(Tile)))
            OpenMask |= 1u << I;
    if (OpenMask == 0) return Unfinished;
    // The distance to the nearest open neighbour, and that neighbour's index (the first on ties):
    // one step less than to Start through a neighbour on the tile's side of Start, else one step
    // more through any (JIDirDeltas: down, left, up, right).
    const auto Nearest = [&](FIntPoint Tile, int32& Side) {
        const int32 DX = Tile.X - Start.X;
        const int32 DY = Tile.Y - Start.Y;
        const uint32 Toward =
            ((DY > 0 ? 1u : 0u) | (DX < 0 ? 2u : 0u) | (DY < 0 ? 4u : 0u) | (DX > 0 ? 8u : 0u)) & OpenMask;
        const int32 Distance = (DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY);
        Side = __builtin_ctz(Toward ? Toward : OpenMask);
        return Toward ? Distance - 1 : Distance + 1;
    };
    FJIRankQueue& Ranked = Scratch.Ranked;
    Ranked.Reset();
    int32 First = INT_MAX;
    bool bCut = false;  // a tile left out for its rank
    for (const FIntPoint& Goal : Goals) {
        const int32 Cell = Steps.CellOf(Goal);
        if (Steps.GetAt(Cell, Goal) != -1) continue;
        if (!Pass(Goal, Cell)) {
            Steps.SetAt(Cell, Goal, Shut);
            continue;
        }
        int32 Side = 0;
        const int32 Rank = Nearest(Goal, Side);
        if (Rank > Bound) {
            bCut = true;
            continue;
        }
        Steps.SetAt(Cell, Goal, 0);
        Ranked.Push(4 * Rank + Side, Goal, 0, Cell);
        First = FMath::Min(First, 4 * Rank + Side);
    }
    for (int32 Key = First; Key <= Ranked.Highest(); ++Key) {
        TArray<FJIRankedTile>& Bucket = Ranked[Key];
        while (!Bucket.IsEmpty()) {
            const FIntPoint Tile = Bucket.Last().Tile;
            const int32 Here = Bucket.Last().Steps;
            const int32 At = Bucket.Last().At;
            Bucket.pop_back();
            if (Steps.GetAt(At, Tile) != Here) continue;  // queued again since, on a shorter way
            // The first open neighbour taken: none has fewer steps, and none before it as many.
            if (TileDistance(Tile, Start) == 1) return Tile;
            for (int32 K = 0; K < 4; ++K) {
                const FIntPoint Next = Tile + JIDirDeltas[K];
                const int32 Cell = Steps.CellBeside(At, Next, K);
                const int32 Known = Steps.GetAt(Cell, Next);
                if (Known >= 0 ? Known <= Here + 1 : Known == Shut) continue;
                if (Known == -1 && !Pass(Next, Cell)) {
                    Steps.SetAt(Cell, Next, Shut);
                    continue;
                }
                int32 Side = 0;
                const int32 Rank = Here + 1 + Nearest(Next, Side);
                if (Rank > Bound) {
                    bCut = true;
                    continue;
                }
                Steps.SetAt(Cell, Next, Here + 1);
                Ranked.Push(4 * Rank + Side, Next, Here + 1, Cell);
            }
        }
    }
    // Every tile that leads to a goal was taken, and none is beside Start: no way leads there.
    return bCut ? Unfinished : JINoTile;
}

// The planner's first step toward its nearest goal (BotMoveTo), JINoTile for none, over a From
// and a Steps grid of W. Near goals are found breadth first; farther ones from the goals back, as
// long as the cap cannot be reached before the goal: the tiles queued by then lie within the goal's
// steps + 1. In a grid smaller than the cap that no walk leaves, the cap is never reached.
template <typename FFrom, typename FSteps, typename FPass, typename FAccept>
FIntPoint PlanStep(FJIBotScratch& Scratch, FFrom& From, FSteps& Steps, const FJITileWindow& W,
                   FIntPoint Start, const TArray<FIntPoint>& Goals, bool bSmallGrid, FPass Pass,
                   FAccept Accept, int32& Queued) {
    FIntPoint Step = FirstStep(Scratch, From, W, Start, PlannerCap, Pass, Accept, Queued, PlannerNearTiles);
    if (Step == Unfinished) {
        Queued = PlannerNearTiles + 1;
        Step =
            StepFromGoals(Scratch, Steps, W, Start, Goals, Pass, bSmallGrid ? PlannerCap : PlannerFarBound);
    }
    if (Step == Unfinished) Step = FirstStep(Scratch, From, W, Start, PlannerCap, Pass, Accept, Queued);
    return Step;
}

}  // namespace

EJIDir DirBetween(FIntPoint A, FIntPoint B) {
    const int32 DX = B.X - A.X;
    const int32 DY = B.Y - A.Y;
    if (std::abs(DY) <= std::abs(DX)) return DX > 0 ? EJIDir::Right : EJIDir::Left;
    return DY > 0 ? EJIDir::Down : EJIDir::Up;
}

int32 AJIGameMode::BotLevel() const {
    const AJIGameState* GS = GetJIGameState();
    return GS ? FMath::Clamp<int32>(GS->BotLevel, 0, 2) : 1;
}

float AJIGameMode::BotReactionDelay(int32 Level) const {
    static constexpr float Base[3] = {0.35f, 0.20f, 0.06f};
    static constexpr float Spread[3] = {0.35f, 0.22f, 0.12f};
    const int32 L = FMath::Clamp(Level, 0, 2);
    return Base[L] + Spread[L] * FMath::RandUnit();
}

TSet<FIntPoint> AJIGameMode::BombDangerTiles(float Horizon) const {
    TSet<FIntPoint> Out;
    ForEachDanger(*this, Horizon, [&](FIntPoint Tile) { Out.Add(Tile); });
    return Out;
}

bool AJIGameMode::IsBombDanger(FIntPoint Tile, float Horizon) const {
    bool bIn = false;
    ForEachDanger(*this, Horizon, [&](FIntPoint At) { bIn |= At == Tile; });
    return bIn;
}

void AJIGameMode::MarkBombDanger(TJITileGrid<bool>& Grid, float Horizon) const {
    ForEachDanger(*this, Horizon, [&](FIntPoint At) { Grid.Set(At, true); });
}

TSet<FIntPoint> AJIGameMode::BotBlockedTiles(const AJIPenguin* Bot) const {
    TSet<FIntPoint> Out;
    ForEachBlocked(*this, Bot, [&](FIntPoint Tile) { Out.Add(Tile); });
    return Out;
}

TJITileGrid<bool>& AJIGameMode::BotShutTiles(const FJITileWindow& W, const AJIPenguin* Bot, float Horizon,
                                             const TArray<FIntPoint>* Avoid) const {
    TJITileGrid<bool>& Shut = BotScratch.Shut;
    Shut.Reset(W);
    ForEachShut(*this, Bot, Horizon, Avoid, [&](FIntPoint Tile) { Shut.Set(Tile, true); });
    return Shut;
}

FJIPassGrid& AJIGameMode::BotPassGrid(const FJITileWindow& W, const AJIPenguin* Bot, float Horizon,
                                      const TArray<FIntPoint>* Avoid) const {
    FJIPassGrid& Grid = BotScratch.Pass;
    Grid.Reset(W, *GetArenaWorld(), BotScratch.Kinds);
    ForEachShut(*this, Bot, Horizon, Avoid, [&](FIntPoint T) { Grid.Close(T); });
    return Grid;
}

FJIPassGrid& AJIGameMode::BotWallPassGrid(const FJITileWindow& W, const AJIPenguin* Bot) const {
    FJIPassGrid& Grid = BotScratch.WallPass;
    Grid.Reset(W, *GetArenaWorld(), BotScratch.Kinds, true);
    ForEachBlocked(*this, Bot, [&](FIntPoint T) { Grid.Close(T); });
    return Grid;
}

TJITileGrid<bool>& AJIGameMode::BotReachShut(FIntPoint Near) const {
    return BotShutTiles(BotSearchWindow(GetArenaWorld(), Near, WholeGrid), nullptr, PlayDangerHorizon,
                        nullptr);
}

FJIPassGrid& AJIGameMode::BotReachPass(FIntPoint Near) const {
    return BotPassGrid(BotSearchWindow(GetArenaWorld(), Near, WholeGrid), nullptr, PlayDangerHorizon,
                       nullptr);
}

FJITileWindow BotSearchWindow(const FJITileMap* Map, FIntPoint Start, int32 Radius) {
    constexpr int32 WindowRadius = 40;
    const int32 Zone = Map ? Map->ZoneOf(Start) : -1;
    if (Zone < 0) Radius = FMath::Min(Radius, WindowRadius);
    FJITileWindow W{Start - FIntPoint(Radius, Radius), Start + FIntPoint(Radius, Radius)};
    if (Zone >= 0) {
        const FIntPoint Origin = Map->Zones.Origin[Zone];
        const FIntPoint Last = Origin + Map->Zones.Size[Zone] - FIntPoint(1, 1);
        W.Min = {FMath::Max(W.Min.X, Origin.X), FMath::Max(W.Min.Y, Origin.Y)};
        W.Max = {FMath::Min(W.Max.X, Last.X), FMath::Min(W.Max.Y, Last.Y)};
    }
    return W;
}

void FJIPassGrid::Reset(const FJITileWindow& W, const FJITileMap& Map, FJIBotTileKinds& Kinds, bool bWalls) {
    if (&Map != WalkMap || W.Min != WalkWindow.Min || W.Max != WalkWindow.Max ||
        Map.TileKinds.ChangeCount() != WalkChanges || Map.Revision != WalkRevision || bWalls != bWalkWalls) {
        WalkMap = &Map;
        bWalkWalls = bWalls;
        WalkWindow = W;
        WalkChanges = Map.TileKinds.ChangeCount();
        WalkRevision = Map.Revision;
        // Over the window and the ring around it, which is closed.
        Walkable.clear();
        for (int32 Y = W.Min.Y - 1; Y <= W.Max.Y + 1; ++Y)
            for (int32 X = W.Min.X - 1; X <= W.Max.X + 1; ++X) {
                const bool bInside = X >= W.Min.X && X <= W.Max.X && Y >= W.Min.Y && Y <= W.Max.Y;
                const EJITileKind Kind = bInside ? Kinds.Get(Map, {X, Y}) : EJITileKind::None;
                Walkable.Add(bWalls && Kind == EJITileKind::BreakableWall ? Open | Wall
                             : bInside && IsWalkableKind(Kind)            ? Open
                                                                          : 0);
            }
    }
    Cells.Reset(W, Walkable);
}

EJITileKind AJIGameMode::BotTileKind(const AJIWorld* Arena, FIntPoint Tile) const {
    return BotScratch.Kinds.Get(*Arena, Tile);
}

bool AJIGameMode::BotStepTo(AJIPenguin* Bot, FIntPoint Tile) {
    if (TileDistance(Bot->Tile, Tile) != 1) return false;
    Bot->HandleMoveInput(DirBetween(Bot->Tile, Tile), true);
    return true;
}

bool AJIGameMode::BotMoveTo(AJIPenguin* Bot, const TArray<FIntPoint>& Goals, const TArray<FIntPoint>* Avoid) {
    if (Goals.Contains(Bot->Tile)) {
        ReleaseKey(Bot);
        return false;
    }
    AJIWorld* Arena = GetArenaWorld();
    if (!Arena) return false;
    const FJITileWindow W = BotSearchWindow(Arena, Bot->Tile, PlannerCap);
    const int32 Zone = Arena->ZoneOf(Bot->Tile);
    // The whole of a grid that no walk leaves: whether a tile may be entered is a byte of it.
    const bool bClosed = IsWholeClosedGrid(*Arena, BotScratch.Kinds, Bot->Tile, W);
    const bool bSmallGrid = bClosed && Arena->Zones.Size[Zone].X * Arena->Zones.Size[Zone].Y < PlannerCap;
    int32 Queued = 0;
    FIntPoint Step = JINoTile;
    // Only a tile the search may enter is ever taken: without such a goal it would end empty.
    bool bGoalOpen = false;
    if (bClosed) {
        FJIPassGrid& Grid = BotPassGrid(W, Bot, PlayDangerHorizon, Avoid);
        for (const FIntPoint& Goal : Goals) {
            Grid.MarkGoal(Goal);
            bGoalOpen |= Grid.IsOpen(Grid.CellOf(Goal));
        }
        // The searches' grids lie over W, as the pass grid does: a tile's cell in theirs is its cell.
        if (bGoalOpen)
            Step = PlanStep(
                BotScratch, BotScratch.ClosedFrom, BotScratch.ClosedSteps, W, Bot->Tile, Goals, bSmallGrid,
                [&](FIntPoint, int32 Cell) { return Grid.IsOpen(Cell); },
                [&](FIntPoint, int32 Cell) { return Grid.IsGoal(Cell); }, Queued);
    } else {
        // Any other window (a map with tiles between its grids, a field outside them): grids that
        // keep the tiles beyond it, out of line, away from the arenas' path.
        [&]() __attribute__((cold, noinline)) {
            const TJITileGrid<bool>& Shut = BotShutTiles(W, Bot, PlayDangerHorizon, Avoid);
            TJITileGrid<bool>& GoalMarks = BotScratch.Marks;
            GoalMarks.Reset(W.Min, W.Max);
            for (const FIntPoint& Goal : Goals) GoalMarks.Set(Goal, true);
            // The searches' grids lie over W, as Shut does: a tile's cell in theirs is its cell in Shut.
            auto Pass = [&](FIntPoint T, int32 Cell) {
                return !Shut.GetAt(Cell, T) && IsWalkableKind(BotTileKind(Arena, T));
            };
            bGoalOpen = Goals.ContainsByPredicate([&](FIntPoint T) { return Pass(T, Shut.CellOf(T)); });
            if (bGoalOpen)
                Step = PlanStep(
                    BotScratch, BotScratch.From, BotScratch.Steps, W, Bot->Tile, Goals, bSmallGrid, Pass,
                    [&](FIntPoint T, int32 Cell) { return GoalMarks.GetAt(Cell, T); }, Queued);
        }
        ();
    }
    if (!bGoalOpen) {
        ReleaseKey(Bot);
        return false;
    }
    if (Step == JINoTile || Step == Bot->Tile) {
        ReleaseKey(Bot);
        return false;
    }
    const EJIDir Dir = DirBetween(Bot->Tile, Step);
    Bot->HandleMoveInput(Dir, true);
    const float Chance = DashChance[BotLevel()];
    if (Queued > 6 && Chance > 0.f && FMath::RandUnit() < Chance) {
        const FIntPoint D = DirDelta(Dir);
        const FIntPoint Landing{Bot->Tile.X + 2 * D.X, Bot->Tile.Y + 2 * D.Y};
        bool bSafe = !(Avoid && !Avoid->IsEmpty() && Avoid->Contains(Landing));
        for (const TWeakObjectPtr<AJIPenguin>& Weak : MatchPenguins) {
            const AJIPenguin* P = Weak.Get();
            if (P && P->Team != Bot->Team && !P->bFrozen && TileDistance(P->Tile, Landing) <= 2)
                bSafe = false;
        }
        if (bSafe) HandleDash(Bot);
    }
    return true;
}

bool AJIGameMode::BotFlee(AJIPenguin* Bot, const TSet<FIntPoint>& Danger) {
    AJIWorld* Arena = GetArenaWorld();
    if (!Arena) return false;
    const FJITileWindow W = BotSearchWindow(Arena, Bot->Tile, FleeCap);
    const TJITileGrid<bool>& Shut = BotShutTiles(W, Bot, JINoDanger, nullptr);
    auto Pass = [&](FIntPoint T, int32 Cell) {
        return !Shut.GetAt(Cell, T) && IsWalkableKind(BotTileKind(Arena, T));
    };
    int32 Queued = 0;
    const FIntPoint Step = FirstStep(
        BotScratch, BotScratch.From, W, Bot->Tile, FleeCap, Pass,
        [&](FIntPoint T, int32) { return !Danger.Contains(T); }, Queued);
    if (Step == JINoTile || Step == Bot->Tile) return false;
    Bot->HandleMoveInput(DirBetween(Bot->Tile, Step), true);
    return true;
}

FJITileSteps AJIGameMode::ReachableTiles(AJIPenguin* Bot, int32 Limit) const {
    FJITileSteps Steps;
    ReachableTiles(Bot, Limit, Steps);
    return Steps;
}

bool AJIGameMode::ReachableTiles(AJIPenguin* Bot, int32 Limit, FJITileSteps& Steps,
                                 const std::function<bool(FIntPoint)>& Stop, TJITileGrid<bool>* Shut) const {
    AJIWorld* Arena = GetArenaWorld();
    const FJITileWindow W = BotSearchWindow(Arena, Bot->Tile, Limit);
    Steps.Reset(W.Min, W.Max);
    Steps.Add(Bot->Tile, 0);
    const bool bStop = static_cast<bool>(Stop);
    if (bStop && Stop(Bot->Tile)) return true;
    if (!Arena) return false;
    TJITileGrid<bool>& Refusals = Shut ? *Shut : BotShutTiles(W, Bot, PlayDangerHorizon, nullptr);
    // The steps keep the tiles in the order they were reached: they are the queue.
    for (int32 Head = 0; Head < Steps.Num(); ++Head) {
        const FIntPoint Tile = Steps.TileAt(Head);
        const int32 Here = Steps.StepsAt(Head);
        if (Here >= Limit) continue;
        for (const FIntPoint& D : JIDirDeltas) {
            const FIntPoint Next = Tile + D;
            if (Steps.Contains(Next) || Refusals.Get(Next)) continue;
            if (!IsWalkableKind(BotTileKind(Arena, Next))) {
                Refusals.Set(Next, true);
                continue;
            }
            Steps.Add(Next, Here + 1);
            if (bStop && Stop(Next)) return true;
        }
    }
    return false;
}

bool AJIGameMode::BotCanReachAny(AJIPenguin* Bot, int32 Limit, const TArray<FIntPoint>& Tiles,
                                 const TArray<FIntPoint>& Centres) const {
    // A way found before proves the reach while the bot still stands on it (or beside it, a step
    // off), a goal within Limit lies on it and every tile the bot would walk up to that goal may
    // still be entered.
    TArray<FIntPoint>& Way = BotScratch.Ways.FindOrAdd(Bot);
    FJIBotPocket& Pocket = BotScratch.Pockets.FindOrAdd(Bot);
    AJIWorld* Arena = GetArenaWorld();
    int32 From = Way.Find(Bot->Tile);
    // Off the way: the walk steps onto the first tile of it beside the bot first.
    int32 Beside = INDEX_NONE;
    for (int32 I = 0; From == INDEX_NONE && I < Way.Num() && Beside == INDEX_NONE; ++I)
        if (TileDistance(Way[I], Bot->Tile) == 1) Beside = I;
    // The first tile the walk enters, and the steps to the tile I of the way.
    const int32 Enter = Beside != INDEX_NONE ? Beside : From + 1;
    const auto StepsTo = [&](int32 I) { return Beside != INDEX_NONE ? I - Beside + 1 : I - From; };
    // The first goal along the walk within Limit: the one the look along it ends at.
    int32 Goal = INDEX_NONE;
    for (int32 I = Beside != INDEX_NONE ? Beside : From;
         Arena && I != INDEX_NONE && I < Way.Num() && StepsTo(I) <= Limit && Goal == INDEX_NONE; ++I)
        if (IsGoalTile(Way[I], Tiles, Centres)) Goal = I;
    const bool bTryWay = Goal != INDEX_NONE;
    // A pocket holds whatever the limit: no walk leaves it.
    const bool bTryPocket = Arena && Pocket.Inside.Contains(Bot->Tile);
    // The looks read the pass grid of the whole of a grid that no walk leaves; elsewhere a grid of
    // shut tiles. Either then serves the search after them, unchanged.
    TJITileGrid<bool>* Made = nullptr;
    const FJIPassGrid* Looked = nullptr;
    if (bTryWay || bTryPocket) {
        const FJITileWindow W = BotSearchWindow(Arena, Bot->Tile, Limit);
        const FJIPassGrid* Pass = IsWholeClosedGrid(*Arena, BotScratch.Kinds, Bot->Tile, W)
                                      ? &BotPassGrid(W, Bot, PlayDangerHorizon, nullptr)
                                      : nullptr;
        if (!Pass) Made = &BotShutTiles(W, Bot, PlayDangerHorizon, nullptr);
        Looked = Pass;
        const auto Open = [&](FIntPoint Tile) {
            if (Pass) return Pass->IsOpen(Pass->CellOf(Tile));
            return !Made->Get(Tile) && IsWalkableKind(BotTileKind(Arena, Tile));
        };
        // A goal along the walk, while the walk is open up to it, proves the reach: the walk's end
        // may have stopped being one as the enemies moved.
        bool bOpenToGoal = bTryWay;
        for (int32 I = Enter; bOpenToGoal && I <= Goal; ++I) bOpenToGoal = Open(Way[I]);
        if (bOpenToGoal && Beside != INDEX_NONE) {
            // The way now starts from where the bot stands.
            Way.erase(Way.begin(), Way.begin() + Beside);
            Way.insert(Way.begin(), Bot->Tile);
        }
        if (bOpenToGoal) return true;
        if (bTryPocket && !Pocket.Rim.ContainsByPredicate(Open)) {
            TJITileGrid<bool>& Inside = BotScratch.Marks;
            Inside.Reset(W);
            for (const FIntPoint& Tile : Pocket.Inside) Inside.Set(Tile, true);
            const bool bGoalInside =
                Tiles.ContainsByPredicate([&](FIntPoint Tile) { return Inside.Get(Tile); }) ||
                Centres.ContainsByPredicate([&](FIntPoint C) {
                    for (const FIntPoint& D : JIDirDeltas)
                        if (Inside.Get(C + D)) return true;
                    return false;
                });
            if (!bGoalInside) return false;
        }
    }
    Way.clear();
    return BotStepsThrough(Bot, Limit, Tiles, Centres, Made, Looked, &Way, &Pocket, nullptr) >= 0;
}

int32 AJIGameMode::BotStepsToAny(AJIPenguin* Bot, int32 Limit, const TArray<FIntPoint>& Tiles,
                                 const TArray<FIntPoint>& Centres, TJITileGrid<bool>* Shut,
                                 TArray<FIntPoint>* Way, FJIBotPocket* Pocket, TArray<int32>* Each) const {
    return BotStepsThrough(Bot, Limit, Tiles, Centres, Shut, nullptr, Way, Pocket, Each);
}

int32 AJIGameMode::BotStepsThrough(AJIPenguin* Bot, int32 Limit, const TArray<FIntPoint>& Tiles,
                                   const TArray<FIntPoint>& Centres, TJITileGrid<bool>* Shut,
                                   const FJIPassGrid* Pass, TArray<FIntPoint>* Way, FJIBotPocket* Pocket,
                                   TArray<int32>* Each) const {
    if (Pocket) Pocket->Reset();
    if (Each) {
        Each->assign(Tiles.size(), -1);
        for (size_t I = 0; I < Tiles.size(); ++I)
            if (Tiles[I] == Bot->Tile) (*Each)[I] = 0;
    } else if (IsGoalTile(Bot->Tile, Tiles, Centres)) {
        return 0;
    }
    // What the call returns without a goal found by the search: 0 for Each holding the bot's tile.
    const int32 NoneFound = Each && Each->Contains(0) ? 0 : -1;
    AJIWorld* Arena = GetArenaWorld();
    if (!Arena || Limit <= 0) return NoneFound;
    const FJITileWindow W = BotSearchWindow(Arena, Bot->Tile, Limit);
    // The search over a Steps grid of W, through the tiles that Open (a tile and its cell there)
    // allows.
    const auto Search = [&](auto& Steps, auto Open) {
        Steps.Reset(W);
        // Only goals in reach that may be entered are marked; none, and no search is needed.
        TJITileGrid<bool>& GoalMarks = BotScratch.Marks;
        GoalMarks.Reset(W);
        bool bAnyGoal = false;
        const auto Mark = [&](FIntPoint Goal) {
            if (Goal != JINoTile && TileDistance(Goal, Bot->Tile) <= Limit &&
                Open(Goal, Steps.CellOf(Goal))) {
                GoalMarks.Set(Goal, true);
                bAnyGoal = true;
            }
        };
        FJIGoalTiles& Targets = BotScratch.Goals;
        Targets.Reset();
        for (const FIntPoint& Tile : Tiles) {
            Mark(Tile);
            if (Tile != JINoTile) Targets.Add(Tile, 0);
        }
        for (const FIntPoint& Centre : Centres) {
            for (const FIntPoint& D : JIDirDeltas) Mark(Centre + D);
            Targets.Add(Centre, 1);
        }
        // Each: the listed tiles still to be taken.
        int32 Left = 0;
        for (size_t I = 0; Each && I < Tiles.size(); ++I) Left += (*Each)[I] < 0 && GoalMarks.Get(Tiles[I]);
        if (!bAnyGoal || (Each && Left == 0)) return NoneFound;
        // Best first toward the goals (A*): a tile ranks by its steps plus the estimate, so the
        // first goal taken is a nearest one, a tile ranked over Limit leads to no goal within it and
        // is never queued, and the ranks are taken in rising order from one bucket each.
        FJIRankQueue& Ranked = BotScratch.Ranked;
        Ranked.Reset();
        const int32 First = Targets.Nearest(Bot->Tile);
        if (First > Limit) return NoneFound;
        const int32 StartAt = Steps.CellOf(Bot->Tile);
        Steps.SetAt(StartAt, Bot->Tile, 0);
        Ranked.Push(First, Bot->Tile, 0, StartAt);
        // A refused tile is kept in the steps too (-2), so that it is not asked again.
        constexpr int32 RefusedSteps = -2;
        const auto Enter = [&](FIntPoint Next, int32 Cell, int32 Known) {
            if (Known == RefusedSteps) return false;
            if (Open(Next, Cell)) return true;
            Steps.SetAt(Cell, Next, RefusedSteps);
            if (Pocket) Pocket->Rim.Add(Next);
            return false;
        };
        FIntPoint Goal = JINoTile;
        int32 GoalSteps = -1;
        // The estimate no walk beats to any of the goals never ranks a tile over its steps to a
        // goal, so every tile is taken at its fewest steps: Each goes on past the first goal.
        const auto Visit = [&](FIntPoint Tile, int32 Here) {
            if (Pocket) Pocket->Inside.Add(Tile);
            if (!GoalMarks.Get(Tile)) return false;
            if (Goal == JINoTile) {
                Goal = Tile;
                GoalSteps = Here;
            }
            if (!Each) return true;
            for (size_t I = 0; I < Tiles.size(); ++I)
                if (Tiles[I] == Tile && (*Each)[I] < 0) {
                    (*Each)[I] = Here;
                    --Left;
                }
            return Left == 0;
        };
        const auto Estimate = [&](FIntPoint Tile) { return Targets.Nearest(Tile); };
        bool bCut = false;
        const bool bFound = RankedSearch(
            Ranked, Steps, First, Limit, Enter, Estimate, Visit, [] { return false; }, bCut);
        // Only a search that ran out of tiles without leaving one out proves a pocket.
        if (Pocket && (bFound || bCut)) Pocket->Reset();
        if (Goal == JINoTile) return NoneFound;
        // Back from the goal through tiles one step nearer each: only the start has 0.
        if (Way) {
            Way->clear();
            Way->Add(Goal);
            for (int32 Left = GoalSteps; Left > 0; --Left)
                for (const FIntPoint& D : JIDirDeltas)
                    if (Steps.Get(Way->Last() + D) == Left - 1) {
                        Way->Add(Way->Last() + D);
                        break;
                    }
            std::reverse(Way->begin(), Way->end());
        }
        return NoneFound == 0 ? 0 : GoalSteps;
    };
    // The whole of a grid that no walk leaves, with no grid of shut tiles handed in: whether a tile
    // may be entered is a byte of its pass grid.
    if (!Pass && !Shut && IsWholeClosedGrid(*Arena, BotScratch.Kinds, Bot->Tile, W))
        Pass = &BotPassGrid(W, Bot, PlayDangerHorizon, nullptr);
    if (Pass)
        return Search(BotScratch.ClosedSteps, [&](FIntPoint, int32 Cell) { return Pass->IsOpen(Cell); });
    // Elsewhere the grid of shut tiles keeps the tiles beyond W, and each tile found not walkable.
    TJITileGrid<bool>& Refusals = Shut ? *Shut : BotShutTiles(W, Bot, PlayDangerHorizon, nullptr);
    return [&]() __attribute__((noinline)) {
        return Search(BotScratch.Steps, [&](FIntPoint Tile, int32) {
            if (Refusals.Get(Tile)) return false;
            if (IsWalkableKind(BotTileKind(Arena, Tile))) return true;
            Refusals.Set(Tile, true);
            return false;
        });
    }
    ();
}

int32 AJIGameMode::ThreatLevel(FIntPoint Tile, const TArray<AJIPenguin*>& Enemies, float T) const {
    int32 Level = 0;
    for (const AJIPenguin* E : Enemies) {
        if (!E || TileDistance(E->Tile, Tile) != 1 || FMath::Max(E->NextHitAt, E->MoveEndAt) >= T) continue;
        const FIntPoint D = DirDelta(static_cast<EJIDir>(E->Move.Facing));
        Level = FMath::Max(Level, FIntPoint{E->Tile.X + D.X, E->Tile.Y + D.Y} == Tile ? 2 : 1);
    }
    return Level;
}

bool AJIGameMode::BotStepAway(AJIPenguin* Bot, const TArray<AJIPenguin*>& Enemies) {
    FIntPoint Best = JINoTile;
    int32 BestGap = 1;  // only a tile more than 1 from every enemy is worth the step
    for (const FIntPoint& D : JIDirDeltas) {
        const FIntPoint Next = Bot->Tile + D;
        if (!CanEnterTile(Bot, Next) || IsBombDanger(Next, PlayDangerHorizon)) continue;
        int32 Gap = INT_MAX;
        for (const AJIPenguin* E : Enemies)
            if (E) Gap = FMath::Min(Gap, TileDistance(E->Tile, Next));
        if (Gap > BestGap) {
            Best = Next;
            BestGap = Gap;
        }
    }
    return Best != JINoTile && BotStepTo(Bot, Best);
}

bool AJIGameMode::BotGuard(AJIPenguin* Bot, const TArray<AJIPenguin*>& Frozen,
                           const TArray<AJIPenguin*>& Enemies, const TArray<FIntPoint>* Avoid) {
    // The nearest frozen penguin within reach that no mate of the bot already stands by.
    AJIPenguin* Ward = nullptr;
    for (AJIPenguin* F : Frozen) {
        if (!F || TileDistance(F->Tile, Bot->Tile) > GuardReach) continue;
        if (Ward && TileDistance(F->Tile, Bot->Tile) >= TileDistance(Ward->Tile, Bot->Tile)) continue;
        const bool bGuarded = MatchPenguins.ContainsByPredicate([&](const TWeakObjectPtr<AJIPenguin>& Weak) {
            const AJIPenguin* M = Weak.Get();
            return M && M != Bot && M->Team == Bot->Team && !M->bFrozen &&
                   TileDistance(M->Tile, F->Tile) <= GuardedWithin;
        });
        if (!bGuarded) Ward = F;
    }
    if (!Ward) return false;
    AJIPenguin* Foe = nullptr;
    for (AJIPenguin* E : Enemies)
        if (E && (!Foe || TileDistance(E->Tile, Ward->Tile) < TileDistance(Foe->Tile, Ward->Tile))) Foe = E;
    if (!Foe) return false;
    if (TileDistance(Bot->Tile, Ward->Tile) == 1) {
        EJIDir Best = EJIDir::Down;
        int32 BestGap = INT_MAX;
        for (const EJIDir Dir : JIAllDirs) {
            const FIntPoint Next = Bot->Tile + DirDelta(Dir);
            if (Next == Ward->Tile) continue;
            const int32 Gap = TileDistance(Next, Foe->Tile);
            if (Gap < BestGap) {
                Best = Dir;
                BestGap = Gap;
            }
        }
        BotFace(Bot, Best);
        return true;
    }
    TArray<FIntPoint> Around;
    for (const FIntPoint& D : JIDirDeltas) Around.Add(Ward->Tile + D);
    BotMoveTo(Bot, Around, Avoid);
    return true;
}

void AJIGameMode::BotFace(AJIPenguin* Bot, EJIDir Dir) {
    ReleaseKey(Bot);
    if (static_cast<EJIDir>(Bot->Move.Facing) != Dir && Now() >= Bot->MoveEndAt) {
        Bot->HandleMoveInput(Dir, true);
        ReleaseKey(Bot);
    }
}

void AJIGameMode::BotSwing(AJIPenguin* Bot) {
    const float T = Now();
    // An easy bot now and then swings at the air: the swing is seen but hits nothing.
    if (BotLevel() == 0 && FMath::RandUnit() < 0.3f && T >= Bot->MoveEndAt && T >= Bot->NextHitAt) {
        Bot->NextHitAt = T + 0.45f;
        Bot->Swing();
        return;
    }
    HandleHit(Bot);
}

void AJIGameMode::BotThink(AJIPenguin* Bot) {
    static const bool bLineup = HasSwitch("JILineup");
    if (bLineup) return;
    // Every bot is asked every frame; most are not due.
    const float T = Now();
    if (T < Bot->BotThinkAt) return;
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    const FGameStateHeld Held(*this, GS);
    // Marks the decision that runs, for what its searches may list once (ForEachDanger).
    struct FDecision {
        FJIBotScratch& Scratch;
        explicit FDecision(FJIBotScratch& In) : Scratch(In) {
            Scratch.LastDecision = Scratch.LastDecision == UINT32_MAX ? 1 : Scratch.LastDecision + 1;
            Scratch.Decision = Scratch.LastDecision;
        }
        ~FDecision() { Scratch.Decision = 0; }
    } Decision(BotScratch);
    const bool bCommitted = Bot->BotCommitFoe.Get() && T < Bot->BotCommitUntil;
    Bot->BotThinkAt = T + (bCommitted ? 0.f : ThinkInterval[BotLevel()]);
    if (Bot->bFrozen || T < Bot->KnockedUntil) {
        ReleaseKey(Bot);
        return;
    }
    if (Bot->bInMatch) {
        if (GS->Phase == EJIPhase::Playing) {
            BotPlayStep(Bot);
            return;
        }
        if (GS->Phase == EJIPhase::Results)
            if (uint8* Choice = BotTeams.Find(Bot)) *Choice = static_cast<uint8>(EJITeam::None);
        ReleaseKey(Bot);
        return;
    }
    if (GS->Phase == EJIPhase::Lobby || GS->Phase == EJIPhase::Countdown) {
        BotLobbyStep(Bot);
        return;
    }
    ReleaseKey(Bot);
}

void AJIGameMode::BotPlayStep(AJIPenguin* Bot) {
    // The danger set is built only for a bot that stands in danger and flees.
    const float Horizon = IsBombBayMatch() ? BombBayDangerHorizon : PlayDangerHorizon;
    if (IsBombDanger(Bot->Tile, Horizon) && BotFlee(Bot, BombDangerTiles(Horizon))) return;
    static const bool bIdle = HasSwitch("JIBotsIdle");
    if (bIdle) {
        if (FMath::RandUnit() < 0.1f)
            Bot->HandleMoveInput(
                static_cast<EJIDir>(FMath::Min(static_cast<int32>(4.f * FMath::RandUnit()), 3)), true);
        else if (FMath::RandUnit() < 0.2f)
            ReleaseKey(Bot);
        return;
    }
    if (BrainSwitch < 0) BrainSwitch = HasSwitch("JIBrainOld") ? 1 : (HasSwitch("JIBrainAB") ? 2 : 0);
    if (IsBombBayMatch())
        BotChooseGoal(Bot);
    else if (IsSnowFortMatch())
        BotSnowBrain(Bot);
    else if (BrainSwitch == 1 || (BrainSwitch == 2 && Bot->Team == EJITeam::Red))
        BotBrainOld(Bot);  // "JIBrainAB" pits the old brain (red) against the new one (blue)
    else
        BotBrainNew(Bot);
}

void AJIGameMode::BotLobbyStep(AJIPenguin* Bot) {
    AJIWorld* Arena = GetArenaWorld();
    uint8* Choice = BotTeams.Find(Bot);
    if (!Arena || !Choice) {
        ReleaseKey(Bot);
        return;
    }
    if (*Choice == static_cast<uint8>(EJITeam::None)) {
        int32 Red = 0;
        int32 Blue = 0;
        auto Count = [&](EJITeam Side) { (Side == EJITeam::Red ? Red : Blue) += Side != EJITeam::None; };
        for (AJIPenguin* P : GetWorld()->ActorsOf<AJIPenguin>())
            if (P != Bot && !P->bInMatch) Count(Arena->TeamOfTile(P->Tile));
        for (auto& [Weak, Team] : BotTeams) {
            const AJIPenguin* Other = Weak.Get();
            if (Other && Other != Bot && Team != 0 && Arena->TeamOfTile(Other->Tile) == EJITeam::None)
                Count(static_cast<EJITeam>(Team));
        }
        *Choice = static_cast<uint8>(Red > Blue ? EJITeam::Blue : EJITeam::Red);
    }
    const EJITeam Side = static_cast<EJITeam>(*Choice);

    // Bots vote only where no human does: the map while no human is in the lobby, the hat while
    // none stands on the bot's side. A pad that cannot be reached is voted for from afar.
    bool bHumanInLobby = false;
    bool bHumanOnSide = false;
    for (const AJIPenguin* P : GetWorld()->ActorsOf<AJIPenguin>()) {
        if (P->bIsBot || P->bAway || P->bInMatch) continue;
        bHumanInLobby = true;
        bHumanOnSide |= Arena->TeamOfTile(P->Tile) == Side;
    }
    const uint32 Mixed = NameHash(Bot->DisplayName) * VoteMix;
    if (Bot->VoteMap < 0 && !bHumanInLobby && !Arena->MapPads.IsEmpty()) {
        const int32 Pick = static_cast<int32>((Mixed >> 3) % static_cast<uint32>(Arena->MapPads.Num()));
        if (!BotMoveTo(Bot, {Arena->MapPads[Pick]})) Bot->VoteMap = Pick;
        return;
    }
    const TArray<FIntPoint>& HatPads = Side == EJITeam::Red ? Arena->RedHatPads : Arena->BlueHatPads;
    if (Bot->VoteHat < 0 && !bHumanOnSide && !HatPads.IsEmpty()) {
        const FIntPoint Pad = HatPads[static_cast<int32>((Mixed >> 5) % static_cast<uint32>(HatPads.Num()))];
        if (!BotMoveTo(Bot, {Pad})) Bot->VoteHat = Arena->HatPadIndex(Pad);
        return;
    }

    if (Arena->TeamOfTile(Bot->Tile) != Side || Arena->HatPadIndex(Bot->Tile) >= 0) {
        TArray<FIntPoint> Goals;
        const int32 FirstColumn = Side == EJITeam::Red ? 5 : 11;
        for (int32 Y = 5; Y <= 8; ++Y)
            for (int32 X = FirstColumn; X < FirstColumn + 6; ++X) Goals.Add({X, Y});
        BotMoveTo(Bot, Goals);
        return;
    }
    ReleaseKey(Bot);
}
