// The leopard's brain on "Bomb Bay": respawning, dodging blasts, catching an adjacent penguin,
// dropping its own bombs, hunting inside its band of columns and prowling; and its beatings.
#include <deque>
#include <limits>

#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIBlastRules.h"
#include "game/match/JIGameMode.h"

namespace {
// TickLeopard sets its next decision this far ahead, but a step or jump still under way holds it
// back longer, because MoveEndAt is tested too.
constexpr float ThinkEvery = 0.1f;
constexpr float HurtPause = 0.55f;
constexpr float CatchReaction = 0.12f;
// Added to the reaction as a random share, so a catch comes about 0.12 to 0.25 s after the penguin
// is next to the leopard and done moving.
constexpr float CatchReactionSpread = 0.13f;
constexpr float CatchCooldown = 0.6f;
constexpr float JumpCooldown = 1.2f;
constexpr float JumpSeconds = 0.5f;
constexpr float WalkSeconds = 0.27f;
constexpr float WalkFasterPerLevel = 0.0135f;
// A noticed bomb with 3 s or more left on its fuse does not count as danger yet.
constexpr float DangerHorizon = 3.f;
constexpr float NoticeChance = 0.65f;
constexpr float BombGap = 9.f;
constexpr float BombGapSpread = 5.f;
constexpr float FirstBombGap = 6.f;
constexpr float FirstBombSpread = 4.f;
constexpr int32 EscapeRadius = 3;
constexpr int32 DodgeRadius = 4;  // the 9 by 9 square
// Hunting also covers penguins up to this many tiles farther off than the nearest one, since the
// nearest by plain distance may be the longer walk.
constexpr int32 HuntSlack = 6;
constexpr float ProwlChance = 0.15f;
constexpr int32 ProwlRadius = 2;
constexpr int32 SearchLimit = 600;
constexpr float BackAfter = 5.f;
// Marks the leopard's own bombs in the bomb records, both when it places one and when its bombs
// are counted or noticed.
constexpr uint8 LeopardSource = 1;

int32 Manhattan(FIntPoint A, FIntPoint B) { return std::abs(A.X - B.X) + std::abs(A.Y - B.Y); }

// The larger axis decides; a tie goes to the horizontal.
EJIDir FacingToward(FIntPoint From, FIntPoint To) {
    // Y grows downward. From (5,5) to (7,4) the difference is (2,-1), so the answer is Right. Two
    // equal points give Left, because 0 is not above 0.
    const FIntPoint D = To - From;
    if (std::abs(D.X) >= std::abs(D.Y)) return D.X > 0 ? EJIDir::Right : EJIDir::Left;
    return D.Y > 0 ? EJIDir::Down : EJIDir::Up;
}

// Obstacles the route search may leap over. Bombs can be leapt too, but MoveLeopardToward tests
// for those separately, as they are not a tile kind.
bool IsJumpableKind(EJITileKind K) {
    return K == EJITileKind::LowPropA || K == EJITileKind::LowPropB || K == EJITileKind::Snowman ||
           K == EJITileKind::BreakableWall;
}

// Shared ending for HitLeopard and LeopardBlown. Both check bDead before calling, so a second blow
// cannot push RespawnAt back or announce the defeat twice. Pickup levels drop to their starting
// values here.
void BeatLeopard(AJIGameMode& GM, AJILeopard* L, const FString& Name) {
    const float T = GM.Now();
    L->bDead = true;
    L->HP = 0;
    L->StarUntil = 0.f;
    L->SpeedLevel = 0;
    L->BombMax = 1;
    L->RespawnAt = T + BackAfter;
    L->OnRep_Dead();
    L->ForceNetUpdate();
    GM.LastFreezeAt = T;
    GM.SystemMessage(
        FString::Printf("%s beat the leopard! It is back in %d s.", *Name, static_cast<int32>(BackAfter)));
}
// The cells the leopard fears (LeopardDangerCells), each handed to Visit; a cell may come more than once.
template <typename FVisit>
void ForEachDangerCell(AJIGameMode& GM, AJILeopard* L, TArray<FIntPoint>& Blast, FVisit Visit) {
    const float T = GM.Now();
    const AJIWorld* Arena = GM.GetArenaWorld();
    // Without an arena each tile reads as None, so the blast rules can still be called.
    const auto KindOf = [&](FIntPoint Tile) {
        return Arena ? GM.BotTileKind(Arena, Tile) : EJITileKind::None;
    };
    for (const FJIBombRecord& B : GM.Bombs) {
        // The roll is made once per bomb id and remembered. Rolling again at each think would
        // defeat the 65% chance: after three thinks about 96% of bombs would have been noticed.
        if (!L->SeenBombIds.Contains(B.Id)) {
            L->SeenBombIds.Add(B.Id);
            // A penguin's bomb or a shell goes unnoticed for its whole life now and then.
            if (B.Source == LeopardSource || FMath::RandUnit() < NoticeChance) L->NoticedBombIds.Add(B.Id);
        }
        if (L->NoticedBombIds.Contains(B.Id) && B.ExplodeAt - T < DangerHorizon) {
            // Blast is scratch space lent by the caller. It is emptied for each bomb, so Visit
            // does not get an earlier bomb's cells again.
            Blast.clear();
            JIBlastRules::AppendBlastTiles(B.Tile, B.Range, KindOf, Blast);
            for (const FIntPoint& C : Blast) Visit(C);
        }
    }
}
}  // namespace

void AJIGameMode::SetLeopard(AJILeopard* InLeopard) { Leopard = InLeopard; }

// Makes at most one decision per think. The behaviours are tried in order of urgency and the first
// that acts returns; one that finds nothing to do falls through to the next.
void AJIGameMode::TickLeopard() {
    AJILeopard* L = Leopard.Get();
    AJIGameState* GS = GetJIGameState();
    if (!L || !GS || !GetArenaWorld()) return;
    const FJIArenaLayout& Arena = CurrentArena();
    const float T = Now();
    const bool bDuel = GS->DuelUntil > T;
    const auto InRing = [&](FIntPoint C) {
        return Arena.DuelTiles.Contains(C) || Arena.RingWallTiles.Contains(C);
    };

    if (L->bDead) {
        if (T < L->RespawnAt) return;
        // Breadth-first search outward from the leopard's mark for the nearest cell to return on.
        // Occupied walkable cells are still expanded, so a penguin standing on the mark does not
        // block the search.
        FIntPoint Cell = Arena.LeopardTile;
        TSet<FIntPoint> Seen;
        std::deque<FIntPoint> Open{Arena.LeopardTile};
        Seen.Add(Arena.LeopardTile);
        while (!Open.empty()) {
            Cell = Open.front();
            Open.pop_front();
            // Ice is passed over as a landing cell, and so is the ring while a duel is on.
            if (IsCellFree(Cell, L) && TileKind(Cell) != EJITileKind::Ice && !(bDuel && InRing(Cell))) break;
            for (const EJIDir Dir : JIAllDirs) {
                const FIntPoint Next = Cell + DirDelta(Dir);
                if (Seen.Contains(Next)) continue;
                // During a duel the ring's own tiles may be crossed even when they are not
                // walkable; otherwise a mark inside the ring could not lead to a cell outside it.
                if (!IsWalkableKind(TileKind(Next)) && !(bDuel && InRing(Next))) continue;
                Seen.Add(Next);
                Open.push_back(Next);
            }
        }
        L->Respawn(Cell);
        L->NextBombAt = T + FirstBombGap + FirstBombSpread * FMath::RandUnit();
        SystemMessage("The leopard is back!");
        return;
    }

    // HitLeopard also pushes NextThinkAt forward, which is how a hit stuns the leopard without a
    // separate state.
    if (T < L->NextThinkAt || T < L->MoveEndAt) return;
    L->NextThinkAt = T + ThinkEvery;

    // A member array reused between thinks. It is refilled here, so its raw pointers are not
    // carried over from the previous think.
    TArray<AJIPenguin*>& Targets = LeopardTargets;
    Targets.clear();
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        AJIPenguin* P = Entry.Get();
        if (P && !P->bFrozen && !P->bAway && !IsDuelling(P) && T >= P->StarUntil) Targets.Add(P);
    }
    // Shuffles the targets so that the catch below does not favour whoever comes first in
    // MatchPenguins. With fewer than two targets the loop does not run.
    for (int32 K = Targets.Num() - 1; K >= 1; --K) std::swap(Targets[K], Targets[FMath::RandPick(K + 1)]);

    // The cells of the arena's grid are kept in arrays (those beyond it too, in the grids' maps).
    const FIntPoint GridMax = Arena.Origin + Arena.Size - FIntPoint(1, 1);
    TJITileGrid<bool>& Danger = LeopardDanger;
    Danger.Reset(Arena.Origin, GridMax);
    // The cells are copied into the grid at once, which leaves LeopardCells free for the bomb
    // check further down.
    ForEachDangerCell(*this, L, LeopardCells, [&](FIntPoint C) { Danger.Set(C, true); });
    TJITileGrid<bool>& Goals = LeopardGoals;
    int32 NumGoals = 0;
    // Counts distinct cells: a tile beside two penguins is added twice but counted once.
    // MoveLeopardToward relies on the count to skip a search without goals.
    const auto AddGoal = [&](FIntPoint C) {
        NumGoals += Goals.Get(C) ? 0 : 1;
        Goals.Set(C, true);
    };
    // The world's penguins, listed once for the cells this think asks about (nothing spawns meanwhile).
    bool bListed = false;
    // Filled on first use, since many thinks need no list. MoveLeopardToward refills the same
    // array from the same actors, so the pointer still holds good after a failed dodge.
    const auto Penguins = [&]() -> const TArray<AJIPenguin*>* {
        if (!bListed) {
            LeopardPenguins.clear();
            for (AJIPenguin* P : GetWorld()->ActorsOf<AJIPenguin>()) LeopardPenguins.Add(P);
            bListed = true;
        }
        return &LeopardPenguins;
    };

    // Dodge.
    if (Danger.Get(L->Tile)) {
        Goals.Reset(Arena.Origin, GridMax);
        NumGoals = 0;
        for (int32 DY = -DodgeRadius; DY <= DodgeRadius; ++DY)
            for (int32 DX = -DodgeRadius; DX <= DodgeRadius; ++DX) {
                const FIntPoint C = L->Tile + FIntPoint(DX, DY);
                if (!Danger.Get(C) && IsCellFree(C, L, Penguins())) AddGoal(C);
            }
        // No cells are avoided here: the leopard already stands in danger and may have to cross
        // more of it to get out. If no route exists, it goes on to the other behaviours.
        if (MoveLeopardToward(L, Goals, NumGoals, nullptr)) return;
    }

    // Catch.
    AJIPenguin* Chosen = nullptr;
    for (AJIPenguin* P : Targets) {
        // A distance of exactly 1 leaves out diagonal neighbours and a penguin on the leopard's
        // own tile.
        if (Manhattan(P->Tile, L->Tile) != 1) continue;
        // The current target wins over other neighbours, so its reaction time keeps running
        // instead of starting anew with someone else.
        if (P == L->Target.Get()) {
            Chosen = P;
            break;
        }
        if (!Chosen) Chosen = P;
    }
    if (Chosen) {
        if (Chosen != L->Target.Get()) {
            L->Target = Chosen;
            // The wait counts from the end of the penguin's step. At T = 50 with a step ending at
            // 50.2, the catch is due between 50.32 and 50.45, which leaves time to slip away.
            L->CatchAt =
                std::max(Chosen->MoveEndAt, T) + CatchReaction + CatchReactionSpread * FMath::RandUnit();
        }
        if (T >= L->CatchAt && T >= L->NextCatchAt) {
            const EJIDir Facing = FacingToward(L->Tile, Chosen->Tile);
            // A turn is a move onto the same tile lasting no time, so the leopard faces its prey
            // before the catch is shown.
            if (Facing != L->Move.Facing) L->SetMove(L->Tile, L->Tile, EJIMoveKind::Turn, Facing, 0.f);
            ++L->CatchCount;
            L->OnRep_Catch();
            L->ForceNetUpdate();
            L->NextCatchAt = T + CatchCooldown;
            FreezePenguin(Chosen, nullptr, "the leopard", false);
        }
        // Returns even when the catch is not due yet: the leopard waits beside its prey rather
        // than bombing or walking off.
        return;
    }
    // Nobody is adjacent any more, so a penguin that comes back gets a fresh reaction delay.
    L->Target.Reset();

    // Bomb.
    int32 OwnBombs = 0;
    for (const FJIBombRecord& B : Bombs) OwnBombs += B.Source == LeopardSource ? 1 : 0;
    if (T >= L->NextBombAt && OwnBombs < L->BombMax && !HasBombAt(L->Tile)) {
        TArray<FIntPoint>& Blast = LeopardCells;
        Blast.clear();
        JIBlastRules::AppendBlastTiles(
            L->Tile, GS->BombRange, [&](FIntPoint C) { return BotTileKind(GetArenaWorld(), C); }, Blast);
        // A bomb is worth dropping when at least one target stands inside its blast at this
        // moment.
        const bool bWorth =
            Targets.ContainsByPredicate([&](const AJIPenguin* P) { return Blast.Contains(P->Tile); });
        bool bEscape = false;
        for (int32 DY = -EscapeRadius; DY <= EscapeRadius && bWorth && !bEscape; ++DY)
            for (int32 DX = -EscapeRadius; DX <= EscapeRadius && !bEscape; ++DX) {
                const FIntPoint C = L->Tile + FIntPoint(DX, DY);
                // Within three steps counted along the axes, so offset (2,1) passes and (2,2) does
                // not. The cell must also be clear of this blast and of known danger. No route to
                // it is searched.
                bEscape = std::abs(DX) + std::abs(DY) <= EscapeRadius && !Danger.Get(C) &&
                          !Blast.Contains(C) && IsCellFree(C, L, Penguins());
            }
        // The timer moves on after a successful placement; a refused bomb is tried again at a
        // later think, and this one goes on to hunting.
        if (bWorth && bEscape && PlaceBomb(L->Tile, nullptr, LeopardSource)) {
            L->NextBombAt = T + BombGap + BombGapSpread * FMath::RandUnit();
            CountEvent("leopard-bomb");
            return;
        }
    }

    // Hunt: a penguin one column outside the band is still chased from its edge.
    int32 Nearest = std::numeric_limits<int32>::max();
    const auto IsHunted = [&](const AJIPenguin* P) {
        return P->Tile.X >= Arena.HuntMinX - 1 && P->Tile.X <= Arena.HuntMaxX + 1;
    };
    for (const AJIPenguin* P : Targets)
        if (IsHunted(P)) Nearest = std::min(Nearest, Manhattan(P->Tile, L->Tile));
    if (Nearest != std::numeric_limits<int32>::max()) {
        Goals.Reset(Arena.Origin, GridMax);
        NumGoals = 0;
        // With the nearest at 4 tiles, penguins up to 10 tiles away supply goals, and the search
        // picks whichever it reaches in the fewest moves. The goals are the tiles beside a
        // penguin, as its own tile is occupied.
        for (const AJIPenguin* P : Targets)
            if (IsHunted(P) && Manhattan(P->Tile, L->Tile) <= Nearest + HuntSlack)
                for (const EJIDir Dir : JIAllDirs) AddGoal(P->Tile + DirDelta(Dir));
        if (MoveLeopardToward(L, Goals, NumGoals, &Danger)) return;
    }

    // Prowl around its mark now and then.
    if (FMath::RandUnit() < ProwlChance) {
        Goals.Reset(Arena.Origin, GridMax);
        NumGoals = 0;
        // Each of the 25 cells around the mark has an even chance of becoming a goal, which makes
        // the strolls vary.
        for (int32 DX = -ProwlRadius; DX <= ProwlRadius; ++DX)
            for (int32 DY = -ProwlRadius; DY <= ProwlRadius; ++DY)
                if (FMath::RandPick(2) == 0) AddGoal(Arena.LeopardTile + FIntPoint(DX, DY));
        // The leopard's own tile must come out, or MoveLeopardToward would see the goal as met and
        // not move at all.
        if (Goals.Get(L->Tile)) {
            Goals.Set(L->Tile, false);
            --NumGoals;
        }
        MoveLeopardToward(L, Goals, NumGoals, &Danger);
    }
}

// Runs the same walk as TickLeopard and shares its side effects: bombs not seen before get their
// notice roll here, and LeopardCells is overwritten.
TSet<FIntPoint> AJIGameMode::LeopardDangerCells(AJILeopard* L) {
    TSet<FIntPoint> Cells;
    if (!L) return Cells;
    ForEachDangerCell(*this, L, LeopardCells, [&](FIntPoint C) { Cells.Add(C); });
    return Cells;
}

// Finds the route with the fewest moves to a goal and makes just its first move; the next think
// searches again. True means the think is used up, even if the leopard merely waits for its jump.
// Avoid may be null.
bool AJIGameMode::MoveLeopardToward(AJILeopard* L, const TJITileGrid<bool>& Goals, int32 NumGoals,
                                    const TJITileGrid<bool>* Avoid) {
    const AJIWorld* World = GetArenaWorld();
    if (!L || !World || NumGoals == 0 || Goals.Get(L->Tile)) return false;
    const FJIArenaLayout& Arena = CurrentArena();
    const float T = Now();
    // A random first direction, so that routes of equal length are not always settled the same
    // way.
    const int32 Rotation = FMath::RandPick(4);
    const auto InBand = [&](FIntPoint C) { return C.X >= Arena.HuntMinX && C.X <= Arena.HuntMaxX; };
    TArray<AJIPenguin*>& Penguins = LeopardPenguins;
    Penguins.clear();
    for (AJIPenguin* P : GetWorld()->ActorsOf<AJIPenguin>()) Penguins.Add(P);
    // IsCellFree for the leopard, with the kinds as the bots read them (the same kinds).
    const AJILeopard* Other = GetLiveLeopard();
    if (Other == L) Other = nullptr;
    // Penguins that are away do not block a tile, but frozen ones do. The start tile is not
    // tested, so a leopard outside its band can still walk back in.
    const auto Open = [&](FIntPoint C) {
        if (!InBand(C) || (Avoid && Avoid->Get(C)) || !IsWalkableKind(BotTileKind(World, C)) || HasBombAt(C))
            return false;
        for (const AJIPenguin* P : Penguins)
            if (!P->bAway && P->Tile == C) return false;
        return !(Other && Other->Tile == C);
    };

    // Breadth first over the arena's grid (tiles beyond it are kept too), up to SearchLimit tiles reached.
    TJITileGrid<FJISearchNode>& Reached = LeopardReached;
    Reached.Reset(Arena.Origin, Arena.Origin + Arena.Size - FIntPoint(1, 1));
    // Steps is not a distance: it holds 0 for a tile reached by walking and 1 for one reached by a
    // jump, and a negative value means not reached.
    const auto IsReached = [&](FIntPoint C) { return Reached.Get(C).Steps >= 0; };
    TArray<FIntPoint>& Queue = LeopardQueue;
    Queue.clear();
    Queue.Add(L->Tile);
    Reached.Set(L->Tile, FJISearchNode{L->Tile, 0});
    for (int32 Head = 0; Head < Queue.Num() && Queue.Num() < SearchLimit; ++Head) {
        const FIntPoint Cell = Queue[Head];
        // Goals are tested when taken from the queue, in order of moves made, so the first match
        // is a nearest one. A jump counts as one move.
        if (Cell != L->Tile && Goals.Get(Cell)) {
            // Walks back to the tile reached straight from the leopard. For a route leopard, A, B,
            // goal it stops at A.
            FIntPoint Step = Cell;
            while (Reached.Get(Step).From != L->Tile) Step = Reached.Get(Step).From;
            const bool bJump = Reached.Get(Step).Steps == 1;
            const EJIDir Facing = FacingToward(L->Tile, Step);
            // The route starts with a jump that is still cooling down. The leopard turns to face
            // it and waits, and returning true keeps the caller from choosing something else.
            if (bJump && T < L->NextJumpAt) {
                if (Facing != L->Move.Facing) L->SetMove(L->Tile, L->Tile, EJIMoveKind::Turn, Facing, 0.f);
                return true;
            }
            if (bJump) {
                L->NextJumpAt = T + JumpCooldown;
                L->SetMove(L->Tile, Step, EJIMoveKind::Dash, Facing, JumpSeconds);
                CountEvent("leopard-jump");
                return true;
            }
            // At speed level 4 a step takes 0.27 - 4 * 0.0135 = 0.216 s.
            L->SetMove(L->Tile, Step, EJIMoveKind::Walk, Facing,
                       WalkSeconds - WalkFasterPerLevel * L->SpeedLevel);
            return true;
        }
        for (int32 I = 0; I < 4; ++I) {
            const FIntPoint Delta = DirDelta(static_cast<EJIDir>((Rotation + I) % 4));
            const FIntPoint Next = Cell + Delta;
            if (!IsReached(Next) && Open(Next)) {
                Reached.Set(Next, FJISearchNode{Cell, 0});
                Queue.Add(Next);
                continue;
            }
            // Walking was impossible, so try a leap. It needs something to leap over, either a low
            // obstacle or a bomb.
            if (!IsJumpableKind(BotTileKind(World, Next)) && !HasBombAt(Next)) continue;
            // The landing is straight across: from (4,6) over (5,6) to (6,6). It must pass the
            // same tests as a walked tile, whereas the tile leapt over need not.
            const FIntPoint Land = Next + Delta;
            if (!IsReached(Land) && Open(Land)) {
                Reached.Set(Land, FJISearchNode{Cell, 1});
                Queue.Add(Land);
            }
        }
    }
    return false;
}

void AJIGameMode::HitLeopard(AJILeopard* L, AJIPenguin* Hitter) {
    if (!L || L->bDead) return;
    const float T = Now();
    --L->HP;
    ++L->HurtCount;
    L->OnRep_Hurt();
    L->ForceNetUpdate();
    // Replaces the next think time rather than adding to it, so quick hits do not pile up their
    // pauses.
    L->NextThinkAt = T + HurtPause;
    L->Target.Reset();
    CountEvent("hit-leopard");
    // Comes last, so the killing blow is also counted and shown as a hit.
    if (L->HP <= 0) BeatLeopard(*this, L, Hitter ? Hitter->DisplayName : FString("Someone"));
}

// A blast beats the leopard outright, whatever HP it has left.
void AJIGameMode::LeopardBlown(AJILeopard* L, const FString& Cause) {
    if (L && !L->bDead) BeatLeopard(*this, L, Cause);
}
