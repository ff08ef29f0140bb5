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
#include "game/match/JIGameMode.h"

namespace {
constexpr float ThinkEvery = 0.1f;
constexpr float HurtPause = 0.55f;
constexpr float CatchReaction = 0.12f;
constexpr float CatchReactionSpread = 0.13f;
constexpr float CatchCooldown = 0.6f;
constexpr float JumpCooldown = 1.2f;
constexpr float JumpSeconds = 0.5f;
constexpr float WalkSeconds = 0.27f;
constexpr float WalkFasterPerLevel = 0.0135f;
constexpr float DangerHorizon = 3.f;
constexpr float NoticeChance = 0.65f;
constexpr float BombGap = 9.f;
constexpr float BombGapSpread = 5.f;
constexpr float FirstBombGap = 6.f;
constexpr float FirstBombSpread = 4.f;
constexpr int32 EscapeRadius = 3;
constexpr int32 DodgeRadius = 4;  // the 9 by 9 square
constexpr int32 HuntSlack = 6;
constexpr float ProwlChance = 0.15f;
constexpr int32 ProwlRadius = 2;
constexpr int32 SearchLimit = 600;
constexpr float BackAfter = 5.f;
constexpr uint8 LeopardSource = 1;

int32 Manhattan(FIntPoint A, FIntPoint B) { return std::abs(A.X - B.X) + std::abs(A.Y - B.Y); }

// The larger axis decides; a tie goes to the horizontal.
EJIDir FacingToward(FIntPoint From, FIntPoint To) {
    const FIntPoint D = To - From;
    if (std::abs(D.X) >= std::abs(D.Y)) return D.X > 0 ? EJIDir::Right : EJIDir::Left;
    return D.Y > 0 ? EJIDir::Down : EJIDir::Up;
}

bool IsJumpableKind(EJITileKind K) {
    return K == EJITileKind::LowPropA || K == EJITileKind::LowPropB || K == EJITileKind::Snowman ||
           K == EJITileKind::BreakableWall;
}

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
}  // namespace

void AJIGameMode::SetLeopard(AJILeopard* InLeopard) { Leopard = InLeopard; }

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
        FIntPoint Cell = Arena.LeopardTile;
        TSet<FIntPoint> Seen;
        std::deque<FIntPoint> Open{Arena.LeopardTile};
        Seen.Add(Arena.LeopardTile);
        while (!Open.empty()) {
            Cell = Open.front();
            Open.pop_front();
            if (IsCellFree(Cell, L) && TileKind(Cell) != EJITileKind::Ice && !(bDuel && InRing(Cell))) break;
            for (const EJIDir Dir : JIAllDirs) {
                const FIntPoint Next = Cell + DirDelta(Dir);
                if (Seen.Contains(Next)) continue;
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

    if (T < L->NextThinkAt || T < L->MoveEndAt) return;
    L->NextThinkAt = T + ThinkEvery;

    TArray<AJIPenguin*> Targets;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        AJIPenguin* P = Entry.Get();
        if (P && !P->bFrozen && !P->bAway && !IsDuelling(P) && T >= P->StarUntil) Targets.Add(P);
    }
    for (int32 K = Targets.Num() - 1; K >= 1; --K) std::swap(Targets[K], Targets[FMath::RandPick(K + 1)]);

    const TSet<FIntPoint> Danger = LeopardDangerCells(L);

    // Dodge.
    if (Danger.Contains(L->Tile)) {
        const TArray<AJIPenguin*> Penguins = GetWorld()->GetActorsOfClass<AJIPenguin>();
        TSet<FIntPoint> Goals;
        for (int32 DY = -DodgeRadius; DY <= DodgeRadius; ++DY)
            for (int32 DX = -DodgeRadius; DX <= DodgeRadius; ++DX) {
                const FIntPoint C = L->Tile + FIntPoint(DX, DY);
                if (!Danger.Contains(C) && IsCellFree(C, L, &Penguins)) Goals.Add(C);
            }
        if (MoveLeopardToward(L, Goals, {})) return;
    }

    // Catch.
    AJIPenguin* Chosen = nullptr;
    for (AJIPenguin* P : Targets) {
        if (Manhattan(P->Tile, L->Tile) != 1) continue;
        if (P == L->Target.Get()) {
            Chosen = P;
            break;
        }
        if (!Chosen) Chosen = P;
    }
    if (Chosen) {
        if (Chosen != L->Target.Get()) {
            L->Target = Chosen;
            L->CatchAt =
                std::max(Chosen->MoveEndAt, T) + CatchReaction + CatchReactionSpread * FMath::RandUnit();
        }
        if (T >= L->CatchAt && T >= L->NextCatchAt) {
            const EJIDir Facing = FacingToward(L->Tile, Chosen->Tile);
            if (Facing != L->Move.Facing) L->SetMove(L->Tile, L->Tile, EJIMoveKind::Turn, Facing, 0.f);
            ++L->CatchCount;
            L->OnRep_Catch();
            L->ForceNetUpdate();
            L->NextCatchAt = T + CatchCooldown;
            FreezePenguin(Chosen, nullptr, "the leopard", false);
        }
        return;
    }
    L->Target.Reset();

    // Bomb.
    int32 OwnBombs = 0;
    for (const FJIBombRecord& B : Bombs) OwnBombs += B.Source == LeopardSource ? 1 : 0;
    if (T >= L->NextBombAt && OwnBombs < L->BombMax && !HasBombAt(L->Tile)) {
        const TArray<FIntPoint> Blast = BlastTiles(L->Tile, GS->BombRange);
        const bool bWorth =
            Targets.ContainsByPredicate([&](const AJIPenguin* P) { return Blast.Contains(P->Tile); });
        bool bEscape = false;
        const TArray<AJIPenguin*> Penguins =
            bWorth ? GetWorld()->GetActorsOfClass<AJIPenguin>() : TArray<AJIPenguin*>();
        for (int32 DY = -EscapeRadius; DY <= EscapeRadius && bWorth && !bEscape; ++DY)
            for (int32 DX = -EscapeRadius; DX <= EscapeRadius && !bEscape; ++DX) {
                const FIntPoint C = L->Tile + FIntPoint(DX, DY);
                bEscape = std::abs(DX) + std::abs(DY) <= EscapeRadius && !Danger.Contains(C) &&
                          !Blast.Contains(C) && IsCellFree(C, L, &Penguins);
            }
        if (bWorth && bEscape && PlaceBomb(L->Tile, nullptr, LeopardSource)) {
            L->NextBombAt = T + BombGap + BombGapSpread * FMath::RandUnit();
            CountEvent("leopard-bomb");
            return;
        }
    }

    // Hunt: a penguin one column outside the band is still chased from its edge.
    TArray<AJIPenguin*> Hunted;
    for (AJIPenguin* P : Targets)
        if (P->Tile.X >= Arena.HuntMinX - 1 && P->Tile.X <= Arena.HuntMaxX + 1) Hunted.Add(P);
    if (!Hunted.IsEmpty()) {
        int32 Nearest = std::numeric_limits<int32>::max();
        for (const AJIPenguin* P : Hunted) Nearest = std::min(Nearest, Manhattan(P->Tile, L->Tile));
        TSet<FIntPoint> Goals;
        for (const AJIPenguin* P : Hunted)
            if (Manhattan(P->Tile, L->Tile) <= Nearest + HuntSlack)
                for (const EJIDir Dir : JIAllDirs) Goals.Add(P->Tile + DirDelta(Dir));
        if (MoveLeopardToward(L, Goals, Danger)) return;
    }

    // Prowl around its mark now and then.
    if (FMath::RandUnit() < ProwlChance) {
        TSet<FIntPoint> Goals;
        for (int32 DX = -ProwlRadius; DX <= ProwlRadius; ++DX)
            for (int32 DY = -ProwlRadius; DY <= ProwlRadius; ++DY)
                if (FMath::RandPick(2) == 0) Goals.Add(Arena.LeopardTile + FIntPoint(DX, DY));
        Goals.Remove(L->Tile);
        MoveLeopardToward(L, Goals, Danger);
    }
}

TSet<FIntPoint> AJIGameMode::LeopardDangerCells(AJILeopard* L) {
    TSet<FIntPoint> Cells;
    if (!L) return Cells;
    const float T = Now();
    for (const FJIBombRecord& B : Bombs) {
        if (!L->SeenBombIds.Contains(B.Id)) {
            L->SeenBombIds.Add(B.Id);
            // A penguin's bomb or a shell goes unnoticed for its whole life now and then.
            if (B.Source == LeopardSource || FMath::RandUnit() < NoticeChance) L->NoticedBombIds.Add(B.Id);
        }
        if (L->NoticedBombIds.Contains(B.Id) && B.ExplodeAt - T < DangerHorizon)
            for (const FIntPoint& C : BlastTiles(B.Tile, B.Range)) Cells.Add(C);
    }
    return Cells;
}

bool AJIGameMode::MoveLeopardToward(AJILeopard* L, const TSet<FIntPoint>& Goals,
                                    const TSet<FIntPoint>& Avoid) {
    if (!L || !GetArenaWorld() || Goals.IsEmpty() || Goals.Contains(L->Tile)) return false;
    const FJIArenaLayout& Arena = CurrentArena();
    const float T = Now();
    const int32 Rotation = FMath::RandPick(4);
    const auto InBand = [&](FIntPoint C) { return C.X >= Arena.HuntMinX && C.X <= Arena.HuntMaxX; };
    const TArray<AJIPenguin*> Penguins = GetWorld()->GetActorsOfClass<AJIPenguin>();
    const auto Open = [&](FIntPoint C) {
        return IsCellFree(C, L, &Penguins) && !Avoid.Contains(C) && InBand(C);
    };

    // Breadth first over the arena's grid (tiles beyond it are kept too), up to SearchLimit tiles reached.
    TJITileGrid<FJISearchNode>& Reached = LeopardReached;
    Reached.Reset(Arena.Origin, Arena.Origin + Arena.Size - FIntPoint(1, 1));
    const auto IsReached = [&](FIntPoint C) { return Reached.Get(C).Steps >= 0; };
    TArray<FIntPoint>& Queue = LeopardQueue;
    Queue.clear();
    Queue.Add(L->Tile);
    Reached.Set(L->Tile, FJISearchNode{L->Tile, 0});
    for (int32 Head = 0; Head < Queue.Num() && Queue.Num() < SearchLimit; ++Head) {
        const FIntPoint Cell = Queue[Head];
        if (Cell != L->Tile && Goals.Contains(Cell)) {
            FIntPoint Step = Cell;
            while (Reached.Get(Step).From != L->Tile) Step = Reached.Get(Step).From;
            const bool bJump = Reached.Get(Step).Steps == 1;
            const EJIDir Facing = FacingToward(L->Tile, Step);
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
            if (!IsJumpableKind(TileKind(Next)) && !HasBombAt(Next)) continue;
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
    L->NextThinkAt = T + HurtPause;
    L->Target.Reset();
    CountEvent("hit-leopard");
    if (L->HP <= 0) BeatLeopard(*this, L, Hitter ? Hitter->DisplayName : FString("Someone"));
}

void AJIGameMode::LeopardBlown(AJILeopard* L, const FString& Cause) {
    if (L && !L->bDead) BeatLeopard(*this, L, Cause);
}
