// The "Bomb Bay" brain of the bots: its duel, the leopard beside it, pickups, walls that shut it in
// and bombs at enemies or the leopard; everything else is freeze tag.
#include <climits>
#include <deque>

#include "engine/core/Random.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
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

struct FSearchNode {
    FIntPoint From;
    int32 Steps = 0;
};

// Breadth-first search from Start in neighbour order. Enter says whether a tile may be queued,
// a tile is expanded only while its steps are below StepLimit, and IsGoal ends the search at the
// first dequeued tile it accepts. JINoTile when Cap tiles were queued first or nothing is accepted.
template <typename FEnter, typename FGoal>
FIntPoint Search(FIntPoint Start, int32 Cap, int32 StepLimit, TMap<FIntPoint, FSearchNode>& Nodes,
                 FEnter Enter, FGoal IsGoal) {
    std::deque<FIntPoint> Queue{Start};
    Nodes.Add(Start, FSearchNode{Start, 0});
    int32 Queued = 1;
    while (!Queue.empty()) {
        if (Queued >= Cap) return JINoTile;
        const FIntPoint Tile = Queue.front();
        Queue.pop_front();
        if (IsGoal(Tile)) return Tile;
        const int32 Steps = Nodes[Tile].Steps;
        if (Steps >= StepLimit) continue;
        for (const FIntPoint& D : JIDirDeltas) {
            const FIntPoint Next = Tile + D;
            if (Nodes.Contains(Next) || !Enter(Next)) continue;
            Nodes.Add(Next, FSearchNode{Tile, Steps + 1});
            Queue.push_back(Next);
            ++Queued;
        }
    }
    return JINoTile;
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
            const TSet<FIntPoint> Danger = BombDangerTiles(DangerHorizon);
            TArray<FIntPoint> Away;
            for (const FIntPoint& D : JIDirDeltas) {
                const FIntPoint Tile = Bot->Tile + D;
                if (TileDistance(Tile, Beast->Tile) >= 2 && CanEnterTile(Bot, Tile) && !Danger.Contains(Tile))
                    Away.Add(Tile);
            }
            if (!Away.IsEmpty()) {
                BotStepTo(Bot, Away[FMath::RandPick(Away.Num())]);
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

    // The nearest landed (or landing by the time the bot gets there) pickup within 6 steps.
    if (!GS->Pickups.IsEmpty()) {
        const TMap<FIntPoint, int32> Reach = ReachableTiles(Bot, PickupReach);
        const float PerTile = Bot->WalkStep();
        FIntPoint Best = JINoTile;
        int32 BestSteps = INT_MAX;
        for (const FJIPickup& Item : GS->Pickups) {
            const int32* Steps = Reach.Find(Item.Tile);
            if (!Steps || *Steps >= BestSteps || Item.LandAt - T >= PerTile * *Steps + PickupLandSlack)
                continue;
            Best = Item.Tile;
            BestSteps = *Steps;
        }
        // Best is a copy: taking an item on the way changes the list.
        if (Best != JINoTile && BestSteps >= 1 && BotMoveTo(Bot, {Best})) return;
    }

    if (BotWallTactics(Bot)) return;

    if (T >= Bot->BotNextBombAt && IsIdle(Bot, T)) {
        const TArray<FIntPoint> Blast = BlastTiles(Bot->Tile, GS->BombRange);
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

    TArray<FIntPoint> Goals{CurrentArena().LeopardTile};
    for (const AJIPenguin* Enemy : UnfrozenEnemies(MatchPenguins, Bot))
        for (const FIntPoint& D : JIDirDeltas) Goals.Add(Enemy->Tile + D);
    const TMap<FIntPoint, int32> Reach = ReachableTiles(Bot, ShutInReach);
    for (const FIntPoint& Goal : Goals)
        if (Reach.Contains(Goal)) return false;

    if (PlacedBombsOf(Bombs, Bot) > 0) {
        ReleaseKey(Bot);
        return true;
    }

    // The way out through wall blocks; danger does not matter, the bot bombs from before the wall.
    const TSet<FIntPoint> Blocked = BotBlockedTiles(Bot);
    auto Enter = [&](FIntPoint Tile) {
        const EJITileKind Kind = Arena->GetTileKind(Tile);
        return Kind == EJITileKind::BreakableWall || (IsWalkableKind(Kind) && !Blocked.Contains(Tile));
    };
    TMap<FIntPoint, FSearchNode> Nodes;
    const FIntPoint Goal = Search(Bot->Tile, WallSearchCap, INT_MAX, Nodes, Enter,
                                  [&](FIntPoint Tile) { return Goals.Contains(Tile); });
    if (Goal == JINoTile) return false;
    TArray<FIntPoint> Path{Goal};
    while (Path.Last() != Bot->Tile) Path.Add(Nodes[Path.Last()].From);
    if (Path.Num() < 2) return false;
    // Path runs from the goal back to the bot: the wall nearest the bot is the last one in it.
    int32 Wall = INDEX_NONE;
    for (int32 I = Path.Num() - 2; I >= 0 && Wall == INDEX_NONE; --I)
        if (Arena->GetTileKind(Path[I]) == EJITileKind::BreakableWall) Wall = I;
    if (Wall == INDEX_NONE) return false;
    const FIntPoint Before = Path[Wall + 1];
    if (Bot->Tile == Before) {
        if (!BotPlaceBomb(Bot, "bomb-wall")) ReleaseKey(Bot);
        return true;
    }
    BotMoveTo(Bot, {Before});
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
    TSet<FIntPoint> Danger = BombDangerTiles(DangerHorizon);
    for (const FIntPoint& Blast : BlastTiles(Tile, Range)) Danger.Add(Blast);
    const float T = Now();
    const float Walking = EscapeSeconds - FMath::Max(Bot->MoveEndAt - T, 0.f);
    // A hair of slack so that 1.5 s at 0.3 s a tile reads as the 5 whole tiles it is.
    const int32 StepLimit = FMath::Max(1, FMath::FloorToInt(Walking / Bot->WalkStep() + 1e-4f));
    const TSet<FIntPoint> Blocked = BotBlockedTiles(Bot);
    auto Enter = [&](FIntPoint Next) {
        return Next != Tile && IsWalkableKind(Arena->GetTileKind(Next)) && !Blocked.Contains(Next);
    };
    TMap<FIntPoint, FSearchNode> Nodes;
    return Search(Bot->Tile, INT_MAX, StepLimit, Nodes, Enter,
                  [&](FIntPoint At) { return !Danger.Contains(At); }) != JINoTile;
}
