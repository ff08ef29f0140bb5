// The "Bomb Bay" brain of the bots: its duel, the leopard beside it, pickups, walls that shut it in
// and bombs at enemies or the leopard; everything else is freeze tag.
#include <algorithm>
#include <climits>

#include "engine/core/Random.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIBlastRules.h"
#include "game/match/JIBotCommon.h"
#include "game/match/JIGameMode.h"

using namespace JIBot;

namespace {

// The play step flees with the same horizon on this map, so a bomb is placed only where it can.
constexpr float DangerHorizon = 3.f;
constexpr float LeopardThinksSoon = 0.15f;
constexpr int32 PickupReach = 6;
// An item may still be falling this long after the bot arrives.
constexpr float PickupLandSlack = 0.2f;
constexpr int32 ShutInReach = 80;
constexpr int32 WallSearchCap = 900;
constexpr float BombSpacing = 2.2f;
// Part of the 2 s fuse the bot may spend walking out of its own blast.
constexpr float EscapeSeconds = 1.5f;
constexpr float LeopardBombChance[3] = {0.3f, 0.8f, 0.8f};
constexpr float AttackBombChance[3] = {0.1f, 0.22f, 0.35f};

// Breadth-first search from Start in neighbour order, its nodes in the scratch grid over the window.
// Enter says whether a tile may be queued, a tile is expanded only while its steps are below
// StepLimit, and IsGoal ends the search at the first dequeued tile it accepts. JINoTile when Cap
// tiles were queued first or nothing is accepted.
template <typename FEnter, typename FGoal>
FIntPoint Search(FJIBotScratch& Scratch, const FJITileWindow& W, FIntPoint Start, int32 Cap, int32 StepLimit,
                 FEnter Enter, FGoal IsGoal) {
    TJITileGrid<FJISearchNode>& Nodes = Scratch.Nodes;
    Nodes.Reset(W);
    TArray<FIntPoint>& Queue = Scratch.Queue;
    Queue.clear();
    Queue.Add(Start);
    Nodes.Set(Start, FJISearchNode{Start, 0});
    int32 Queued = 1;
    for (int32 Head = 0; Head < Queue.Num(); ++Head) {
        if (Queued >= Cap) return JINoTile;
        const FIntPoint Tile = Queue[Head];
        if (IsGoal(Tile)) return Tile;
        const int32 Steps = Nodes.Get(Tile).Steps;
        if (Steps >= StepLimit) continue;
        for (const FIntPoint& D : JIDirDeltas) {
            const FIntPoint Next = Tile + D;
            const int32 Cell = Nodes.CellOf(Next);
            if (Nodes.GetAt(Cell, Next).Steps >= 0 || !Enter(Next)) continue;
            Nodes.SetAt(Cell, Next, FJISearchNode{Tile, Steps + 1});
            Queue.Add(Next);
            ++Queued;
        }
    }
    return JINoTile;
}

// The index of a tile in the flat arrays over the window, -1 outside it.
int32 FlatIndex(const FJITileWindow& W, int32 Width, int32 Height, FIntPoint Tile) {
    const uint32 X = static_cast<uint32>(Tile.X) - static_cast<uint32>(W.Min.X);
    const uint32 Y = static_cast<uint32>(Tile.Y) - static_cast<uint32>(W.Min.Y);
    return X < static_cast<uint32>(Width) && Y < static_cast<uint32>(Height)
               ? static_cast<int32>(Y) * Width + static_cast<int32>(X)
               : -1;
}

// Search without a step limit toward the Goals, in flat arrays over the window: the same queue in
// the same order, with each tile's Enter asked once. The way runs from the goal back to Start.
// Found, None (the cap reached or no goal), or Left when a tile outside the window would be queued.
enum class EFlatSearch : uint8 { Found, None, Left };
template <typename FEnter>
EFlatSearch FlatSearch(FJIBotScratch& Scratch, const FJITileWindow& W, FIntPoint Start,
                       const TArray<FIntPoint>& Goals, int32 Cap, FEnter Enter, TArray<FIntPoint>& Way) {
    enum : uint8 { Goal = 1, Asked = 2, Open = 4 };
    const int32 Width = W.Max.X - W.Min.X + 1;
    const int32 Height = W.Max.Y - W.Min.Y + 1;
    const auto IndexOf = [&](FIntPoint Tile) { return FlatIndex(W, Width, Height, Tile); };
    const size_t Size = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    TArray<int32>& From = Scratch.FlatFrom;  // the index queued from, -1 unqueued
    FillCells(From, Size, -1);
    TArray<uint8>& Flags = Scratch.FlatFlags;
    Flags.assign(Size, 0);
    for (const FIntPoint& Tile : Goals)
        if (const int32 I = IndexOf(Tile); I >= 0) Flags[static_cast<size_t>(I)] |= Goal;
    TArray<FIntPoint>& Queue = Scratch.Queue;
    Queue.clear();
    Queue.Add(Start);
    From[static_cast<size_t>(IndexOf(Start))] = IndexOf(Start);
    int32 Queued = 1;
    for (int32 Head = 0; Head < Queue.Num(); ++Head) {
        if (Queued >= Cap) return EFlatSearch::None;
        const FIntPoint Tile = Queue[Head];
        const int32 At = IndexOf(Tile);
        if (Flags[static_cast<size_t>(At)] & Goal) {
            Way.clear();
            for (int32 I = At;; I = From[static_cast<size_t>(I)]) {
                Way.Add({W.Min.X + I % Width, W.Min.Y + I / Width});
                if (I == From[static_cast<size_t>(I)]) break;
            }
            return EFlatSearch::Found;
        }
        for (const FIntPoint& D : JIDirDeltas) {
            const FIntPoint Next = Tile + D;
            const int32 N = IndexOf(Next);
            if (N < 0) {
                if (Enter(Next)) return EFlatSearch::Left;
                continue;
            }
            if (From[static_cast<size_t>(N)] >= 0) continue;
            uint8& F = Flags[static_cast<size_t>(N)];
            if (!(F & Asked)) F |= Asked | (Enter(Next) ? Open : 0);
            if (!(F & Open)) continue;
            From[static_cast<size_t>(N)] = At;
            Queue.Add(Next);
            ++Queued;
        }
    }
    return EFlatSearch::None;
}

// FlatSearch's way to the Goals, for a window that holds the whole grid when no walk leaves it and
// fewer tiles than the cap, so that the breadth-first search neither leaves the window nor reaches
// the cap. That search takes each layer of tiles in the order of their first ways, read as
// sequences of neighbour indices, so the goal it takes first ends the first such way among the
// shortest to any goal. Here the steps of the tiles to the nearest goal are found from the goals
// back, best first (A*, ranked by those steps plus the distance to Start, which no walk beats), up
// to the end of the rank at which Start is taken; that settles every tile on a shortest way. The
// way then goes from Start to the first neighbour one step nearer, again and again. Same answer
// as FlatSearch, from fewer tiles: Found or None. Pass says which tiles may be entered, over the
// window; Start is entered whatever it says.
EFlatSearch FlatSearchFromGoals(FJIBotScratch& Scratch, FJIPassGrid& Pass, const FJITileWindow& W,
                                FIntPoint Start, const TArray<FIntPoint>& Goals, TArray<FIntPoint>& Way) {
    const int32 StartAt = Pass.CellOf(Start);
    if (StartAt < 0) return EFlatSearch::None;
    for (const FIntPoint& Goal : Goals)
        if (Goal == Start) {
            Way.assign(1, Start);
            return EFlatSearch::Found;
        }
    Pass.OpenTile(Start);
    TJIClosedGrid<int16>& Steps = Scratch.ClosedSteps;  // steps to the nearest goal, -1 unknown
    Steps.Reset(W);
    const auto Estimate = [&](FIntPoint Tile) { return TileDistance(Tile, Start); };
    FJIRankQueue& Ranked = Scratch.Ranked;
    Ranked.Reset();
    int32 First = INT_MAX;
    for (const FIntPoint& Goal : Goals) {
        const int32 I = Pass.CellOf(Goal);
        if (I < 0 || Steps.GetAt(I, Goal) == 0 || !Pass.IsOpen(I)) continue;
        Steps.SetAt(I, Goal, 0);
        Ranked.Push(Estimate(Goal), Goal, 0, I);
        First = FMath::Min(First, Estimate(Goal));
    }
    bool bReached = false;
    for (int32 Rank = First; Rank <= Ranked.Highest() && !bReached; ++Rank) {
        TArray<FJIRankedTile>& Bucket = Ranked[Rank];
        while (!Bucket.IsEmpty()) {
            const FJIRankedTile E = Bucket.Last();
            Bucket.pop_back();
            if (Steps.GetAt(E.At, E.Tile) != E.Steps) continue;  // reached since on a shorter way
            if (E.At == StartAt) {
                bReached = true;  // the rest of the rank is still taken
                continue;
            }
            for (int32 K = 0; K < 4; ++K) {
                // The ring around the window is closed: no step leaves it.
                const int32 I = Pass.CellBeside(E.At, K);
                const int32 Known = Steps.GetAt(I, {});
                if ((Known >= 0 && Known <= E.Steps + 1) || !Pass.IsOpen(I)) continue;
                const FIntPoint Next = E.Tile + JIDirDeltas[K];
                Steps.SetAt(I, Next, static_cast<int16>(E.Steps + 1));
                Ranked.Push(E.Steps + 1 + Estimate(Next), Next, E.Steps + 1, I);
            }
        }
    }
    if (!bReached) return EFlatSearch::None;
    // From Start, the first neighbour one step nearer a goal each time, up to a goal.
    Way.assign(1, Start);
    int32 At = StartAt;
    for (int32 Left = Steps.GetAt(StartAt, Start); Left > 0; --Left)
        for (int32 K = 0; K < 4; ++K) {
            const int32 I = Pass.CellBeside(At, K);
            if (I != StartAt && Steps.GetAt(I, {}) == Left - 1 && Pass.IsOpen(I)) {
                Way.Add(Way.Last() + JIDirDeltas[K]);
                At = I;
                break;
            }
        }
    std::reverse(Way.begin(), Way.end());
    return EFlatSearch::Found;
}

int32 PlacedBombsOf(const TArray<FJIBombRecord>& Bombs, const AJIPenguin* Bot) {
    int32 Count = 0;
    for (const FJIBombRecord& B : Bombs)
        if (B.bPlaced && B.Owner == Bot) ++Count;
    return Count;
}

}  // namespace

void AJIGameMode::BotChooseGoal(AJIPenguin* Bot) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !GetArenaWorld()) return;
    const float T = Now();
    const int32 Level = BotLevel();

    if (GS->DuelUntil > T && (DuellistA == Bot || DuellistB == Bot)) {
        BotBrainNew(Bot);
        return;
    }

    // The leopard beside the bot: a reaction delay first, then get away or hit it.
    AJILeopard* Beast = GetLiveLeopard();
    const bool bLeopardBeside = Beast && TileDistance(Beast->Tile, Bot->Tile) == 1;
    if (!bLeopardBeside)
        Bot->BotLeopardReactAt = -1.f;
    else if (Bot->BotLeopardReactAt < 0.f)
        Bot->BotLeopardReactAt = T + BotReactionDelay(Level);
    if (bLeopardBeside && IsIdle(Bot, T) && T >= Bot->BotLeopardReactAt) {
        if (T >= Bot->StarUntil && Level > 0 && Beast->NextThinkAt - T <= LeopardThinksSoon) {
            FIntPoint Away[4];
            int32 NumAway = 0;
            for (const FIntPoint& D : JIDirDeltas) {
                const FIntPoint Tile = Bot->Tile + D;
                if (TileDistance(Tile, Beast->Tile) >= 2 && CanEnterTile(Bot, Tile) &&
                    !IsBombDanger(Tile, DangerHorizon))
                    Away[NumAway++] = Tile;
            }
            if (NumAway > 0) {
                BotStepTo(Bot, Away[FMath::RandPick(NumAway)]);
                return;
            }
        }
        const EJIDir Toward = DirBetween(Bot->Tile, Beast->Tile);
        if (!Faces(Bot, Toward)) {
            BotFace(Bot, Toward);
            return;
        }
        ReleaseKey(Bot);
        if (T >= Bot->NextHitAt) BotSwing(Bot);
        return;
    }

    // The nearest landed (or landing by the time the bot gets there) pickup within 6 steps; no
    // search when every item lies farther off.
    const bool bPickupNear = GS->Pickups.ContainsByPredicate(
        [&](const FJIPickup& Item) { return TileDistance(Item.Tile, Bot->Tile) <= PickupReach; });
    if (bPickupNear) {
        // One search toward each item that could be nearer than the best so far (no walk is shorter
        // than the distance); the searches share the grid of the tiles nobody may enter.
        TJITileGrid<bool>& Shut = BotReachShut(Bot->Tile);
        TArray<FIntPoint>& Goal = BotScratch.OneGoal;
        Goal.assign(1, JINoTile);
        const TArray<FIntPoint> None;
        const float PerTile = Bot->WalkStep();
        FIntPoint Best = JINoTile;
        int32 BestSteps = INT_MAX;
        for (const FJIPickup& Item : GS->Pickups) {
            const int32 Distance = TileDistance(Item.Tile, Bot->Tile);
            if (Distance > PickupReach || Distance >= BestSteps) continue;
            Goal[0] = Item.Tile;
            const int32 Steps = BotStepsToAny(Bot, PickupReach, Goal, None, &Shut);
            if (Steps < 0 || Steps >= BestSteps || Item.LandAt - T >= PerTile * Steps + PickupLandSlack)
                continue;
            Best = Item.Tile;
            BestSteps = Steps;
        }
        // Best is a copy: taking an item on the way changes the list.
        if (Best != JINoTile && BestSteps >= 1) {
            Goal.assign(1, Best);
            if (BotMoveTo(Bot, Goal)) return;
        }
    }

    if (BotWallTactics(Bot)) return;

    if (T >= Bot->BotNextBombAt && IsIdle(Bot, T)) {
        // BlastTiles, into storage kept from one decision to the next.
        TArray<FIntPoint>& Blast = BotScratch.Blast;
        Blast.clear();
        const AJIWorld* Arena = GetArenaWorld();
        JIBlastRules::AppendBlastTiles(
            Bot->Tile, GS->BombRange, [&](FIntPoint Tile) { return BotTileKind(Arena, Tile); }, Blast);
        bool bEnemyInBlast = false;
        for (const TWeakObjectPtr<AJIPenguin>& Weak : MatchPenguins) {
            const AJIPenguin* P = Weak.Get();
            // An enemy beside the bot is the freeze-tag brain's to fight.
            if (P && P->Team != Bot->Team && !P->bFrozen && T >= P->StarUntil && Blast.Contains(P->Tile) &&
                TileDistance(P->Tile, Bot->Tile) >= 2)
                bEnemyInBlast = true;
        }
        const AJILeopard* Live = GetLiveLeopard();
        const bool bLeopardInBlast = Live && T >= Live->StarUntil && Blast.Contains(Live->Tile);
        if (bLeopardInBlast && FMath::RandChance(LeopardBombChance[Level])) {
            if (!BotPlaceBomb(Bot, "bomb-leopard")) BotBrainNew(Bot);
            return;
        }
        if (bEnemyInBlast && FMath::RandChance(AttackBombChance[Level]) &&
            BotPlaceBomb(Bot, bLeopardInBlast ? "bomb-leopard" : "bomb-attack"))
            return;
    }

    BotBrainNew(Bot);
}

bool AJIGameMode::BotWallTactics(AJIPenguin* Bot) {
    AJIWorld* Arena = GetArenaWorld();
    if (!Arena) return false;

    // The goals: the middle of the arena and the tiles beside the unfrozen enemies.
    const FIntPoint Middle = CurrentArena().LeopardTile;
    TArray<FIntPoint>& EnemyTiles = BotScratch.WallCentres;
    EnemyTiles.clear();
    for (const TWeakObjectPtr<AJIPenguin>& Weak : MatchPenguins)
        if (const AJIPenguin* P = Weak.Get(); IsUnfrozenEnemy(P, Bot)) EnemyTiles.Add(P->Tile);
    TArray<FIntPoint>& GoalTiles = BotScratch.WallGoals;
    GoalTiles.assign(1, Middle);
    if (BotCanReachAny(Bot, ShutInReach, GoalTiles, EnemyTiles)) return false;

    if (PlacedBombsOf(Bombs, Bot) > 0) {
        ReleaseKey(Bot);
        return true;
    }

    // The way out through wall blocks; danger does not matter, the bot bombs from before the wall.
    const FJITileWindow W = BotSearchWindow(Arena, Bot->Tile, WallSearchCap);
    for (const FIntPoint& Tile : EnemyTiles)
        for (const FIntPoint& D : JIDirDeltas) GoalTiles.Add(Tile + D);
    TArray<FIntPoint>& Path = BotScratch.WallPath;
    Path.clear();
    // In a grid smaller than the cap that no walk leaves (the whole of it is the window), the way
    // is found from the goals back, over a pass grid of the walkable tiles nobody takes and the walls.
    const int32 Zone = Arena->ZoneOf(Bot->Tile);
    const bool bSmallGrid = Zone >= 0 &&
                            Arena->Zones.Size[Zone].X * Arena->Zones.Size[Zone].Y < WallSearchCap &&
                            BotScratch.Kinds.KeepsToGrids(*Arena);
    EFlatSearch Flat = EFlatSearch::None;
    const TJITileGrid<bool>* Blocked = nullptr;
    auto Enter = [&](FIntPoint Tile) {
        const EJITileKind Kind = BotScratch.Kinds.Get(*Arena, Tile);
        return Kind == EJITileKind::BreakableWall || (IsWalkableKind(Kind) && !Blocked->Get(Tile));
    };
    if (bSmallGrid) {
        Flat = FlatSearchFromGoals(BotScratch, BotWallPassGrid(W, Bot), W, Bot->Tile, GoalTiles, Path);
    } else {
        Blocked = &BotShutTiles(W, Bot, JINoDanger, nullptr);
        Flat = FlatSearch(BotScratch, W, Bot->Tile, GoalTiles, WallSearchCap, Enter, Path);
    }
    if (Flat == EFlatSearch::None) return false;
    if (Flat == EFlatSearch::Left) {
        // A way out of the window: the search that keeps the tiles beyond it.
        TJITileGrid<bool>& Goals = BotScratch.Marks;
        Goals.Reset(W);
        for (const FIntPoint& Tile : GoalTiles) Goals.Set(Tile, true);
        const auto IsGoal = [&](FIntPoint Tile) { return Goals.Get(Tile); };
        const FIntPoint Goal = Search(BotScratch, W, Bot->Tile, WallSearchCap, INT_MAX, Enter, IsGoal);
        if (Goal == JINoTile) return false;
        Path.assign(1, Goal);
        while (Path.Last() != Bot->Tile) Path.Add(BotScratch.Nodes.Get(Path.Last()).From);
    }
    if (Path.Num() < 2) return false;
    // Path runs from the goal back to the bot: the wall nearest the bot is the last one in it.
    int32 Wall = INDEX_NONE;
    for (int32 I = Path.Num() - 2; I >= 0 && Wall == INDEX_NONE; --I)
        if (BotTileKind(Arena, Path[I]) == EJITileKind::BreakableWall) Wall = I;
    if (Wall == INDEX_NONE) return false;
    const FIntPoint Before = Path[Wall + 1];
    if (Bot->Tile == Before) {
        if (!BotPlaceBomb(Bot, "bomb-wall")) ReleaseKey(Bot);
        return true;
    }
    TArray<FIntPoint>& Goal = BotScratch.OneGoal;
    Goal.assign(1, Before);
    BotMoveTo(Bot, Goal);
    return true;
}

bool AJIGameMode::BotPlaceBomb(AJIPenguin* Bot, const FString& Key) {
    const AJIGameState* GS = GetJIGameState();
    const float T = Now();
    if (!GS || PlacedBombsOf(Bombs, Bot) >= Bot->BombMax || HasBombAt(Bot->Tile) || !IsIdle(Bot, T) ||
        !BotHasEscape(Bot, Bot->Tile, GS->BombRange))
        return false;
    HandleBomb(Bot);
    if (!HasBombAt(Bot->Tile)) return false;
    ReleaseKey(Bot);
    Bot->BotNextBombAt = T + BombSpacing;
    CountEvent(Key);
    return true;
}

bool AJIGameMode::BotHasEscape(AJIPenguin* Bot, FIntPoint Tile, int32 Range) {
    AJIWorld* Arena = GetArenaWorld();
    if (!Arena) return false;
    const float T = Now();
    const float Walking = EscapeSeconds - FMath::Max(Bot->MoveEndAt - T, 0.f);
    // A hair of slack so that 1.5 s at 0.3 s a tile reads as the 5 whole tiles it is.
    const int32 StepLimit = FMath::Max(1, FMath::FloorToInt(Walking / Bot->WalkStep() + 1e-4f));
    const FJITileWindow W = BotSearchWindow(Arena, Bot->Tile, StepLimit + 1);
    const TJITileGrid<bool>& Blocked = BotShutTiles(W, Bot, JINoDanger, nullptr);
    // Danger: every 3 s danger and the blast of the bomb about to be placed.
    TJITileGrid<bool>& Danger = BotScratch.Marks;
    Danger.Reset(W);
    MarkBombDanger(Danger, DangerHorizon);
    for (const FIntPoint& Blast : BlastTiles(Tile, Range)) Danger.Set(Blast, true);
    auto Enter = [&](FIntPoint Next) {
        return Next != Tile && IsWalkableKind(BotTileKind(Arena, Next)) && !Blocked.Get(Next);
    };
    return Search(BotScratch, W, Bot->Tile, INT_MAX, StepLimit, Enter,
                  [&](FIntPoint At) { return !Danger.Get(At); }) != JINoTile;
}
