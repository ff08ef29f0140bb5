// "Snowball Fort": scooping and throwing snowballs, hits that knock over and then bury, the giant
// snowball, snowmen coming back, ice tackles and the avalanche.
#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

namespace {
constexpr float ThrowCooldown = 0.35f;
constexpr float BallStep = 0.09f;
constexpr float GiantStep = 0.11f;
// Counts tiles entered, the first of them at once, so a ball that meets nothing ends after seven
// waits of 0.09, or 0.63 seconds.
constexpr int32 BallTiles = 8;
constexpr int32 GiantTiles = 60;
constexpr float HitMemory = 8.f;  // hits further apart than this start the count again
constexpr uint8 HitsToBury = 3;
constexpr float KnockSeconds = 1.f;
constexpr float KnockSlide = 0.14f;
constexpr float SnowmanRetry = 1.f;
// The shortest gap between any two avalanches, not just the first; the spread adds up to 8
// seconds, giving 24 to 32.
constexpr float AvalancheFirstGap = 24.f;
constexpr float AvalancheGapSpread = 8.f;
constexpr int32 AvalancheMargin = 8;  // columns kept clear of the lane at each side
// Only sent along with the announcement. The lane and the sweep use their own range of -1 to 1, so
// all three have to change together.
constexpr int32 AvalancheWidth = 3;
constexpr float AvalancheWarning = 3.f;
constexpr float AvalancheRowStep = 0.13f;

// Relies on the four directions being numbered 0 to 3 with opposites two apart: 3 + 2 is 5, and 5
// & 3 gives 1.
EJIDir Opposite(EJIDir D) { return static_cast<EJIDir>((static_cast<uint8>(D) + 2) & 3); }
float StepOf(const FJISnowball& Ball) { return Ball.bGiant ? GiantStep : BallStep; }
}  // namespace

// One action with two meanings: a penguin holding a ball throws it, and one with empty hands
// scoops. The giant ball goes first and leaves the ordinary ones in hand.
void AJIGameMode::HandleSnowball(AJIPenguin* P) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !P || !IsSnowFortMatch() || GS->Phase != EJIPhase::Playing) return;
    const float T = Now();
    if (!P->bInMatch || P->bFrozen || !P->bCanMove || T < P->KnockedUntil || T < P->NextSnowballAt) return;
    // Rejects a facing outside the four directions, which could not be used to step the ball.
    if (static_cast<uint8>(P->Move.Facing) > EJIDirMax) return;

    if (P->bGiantBall || P->Snowballs > 0) {
        P->NextSnowballAt = T + ThrowCooldown;
        FJISnowball Ball;
        Ball.bGiant = P->bGiantBall;
        if (Ball.bGiant)
            P->bGiantBall = false;
        else
            --P->Snowballs;
        ++P->ThrowCount;
        P->OnRep_Throw();
        Ball.Id = NextSnowballId++;
        Ball.Cell = P->Tile;
        Ball.Dir = P->Move.Facing;
        Ball.StepsLeft = Ball.bGiant ? GiantTiles : BallTiles;
        Ball.NextStepAt = T + StepOf(Ball);
        Ball.Thrower = P;
        Ball.Team = P->Team;
        // Sent before the first step, because that step may already send a splat for the same id.
        GS->MulticastSnowball(Ball.Id, P->Tile, Ball.Dir, StepOf(Ball), Ball.bGiant);
        if (Ball.bGiant) SystemMessage(FString::Printf("%s rolls the GIANT SNOWBALL!", *P->DisplayName));
        // The first tile is taken at once, so a penguin right in front is hit in the same frame.
        if (!SnowballHit(Ball) && GS->Phase == EJIPhase::Playing) Snowballs.Add(Ball);
    } else {
        // Ice and unwalkable tiles give no snow, and a failed scoop costs no waiting time. After a
        // successful one the first throw has to wait 0.35 seconds.
        const EJITileKind Kind = TileKind(P->Tile);
        if (IsWalkableKind(Kind) && Kind != EJITileKind::Ice) {
            P->Snowballs = 1;
            ++P->ScoopCount;
            P->OnRep_Scoop();
            P->NextSnowballAt = T + ThrowCooldown;
        }
    }
    P->ForceNetUpdate();
}

// Moves the ball one tile and returns true when its flight is over. The caller owns the list entry
// and drops it then. A freeze in here may end the match, so callers must test the phase
// afterwards.
bool AJIGameMode::SnowballHit(FJISnowball& Ball) {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return true;
    const float T = Now();
    const FIntPoint Next = Ball.Cell + DirDelta(Ball.Dir);
    AJIPenguin* Thrower = Ball.Thrower.Get();
    // Takes the step onto the next tile. The flight also ends here when the steps run out or a
    // freeze has just ended the match.
    const auto Advance = [&] {
        Ball.Cell = Next;
        --Ball.StepsLeft;
        if (Ball.StepsLeft > 0 && GS->Phase == EJIPhase::Playing) return false;
        GS->MulticastSnowSplat(Ball.Id, Ball.Cell, false);
        return true;
    };
    // Freezes go through a copy: a freeze may end the match and empty the lists.
    const TArray<TWeakObjectPtr<AJIPenguin>> Penguins = MatchPenguins;

    if (Ball.bGiant) {
        // The giant smashes a snowman and rolls on through its tile; any other obstacle stops it
        // on the tile before.
        if (TileKind(Next) == EJITileKind::Snowman) {
            SmashSnowman(Next);
        } else if (!IsWalkableKind(TileKind(Next))) {
            GS->MulticastSnowSplat(Ball.Id, Ball.Cell, false);
            return true;
        }
        const FString Cause = Thrower ? FString::Printf("%s's giant snowball", *Thrower->DisplayName)
                                      : FString("the giant snowball");
        for (const TWeakObjectPtr<AJIPenguin>& Entry : Penguins) {
            AJIPenguin* P = Entry.Get();
            // Tested for each penguin, since the freeze before may have decided the match.
            if (GS->Phase != EJIPhase::Playing) break;
            if (!P || P == Thrower || P->Tile != Next || P->bFrozen || P->Team == Ball.Team) continue;
            FreezePenguin(P, Thrower, Cause, false);
        }
        return Advance();
    }

    for (const TWeakObjectPtr<AJIPenguin>& Entry : Penguins) {
        AJIPenguin* P = Entry.Get();
        if (!P || P == Thrower || P->Tile != Next) continue;
        // A frozen penguin of either team stops the ball and so serves as cover, but takes no hit.
        if (P->bFrozen) {
            GS->MulticastSnowSplat(Ball.Id, Next, false);
            return true;
        }
        if (P->Team == Ball.Team || T < P->KnockedUntil) continue;  // flies over
        GS->MulticastSnowSplat(Ball.Id, Next, true);
        // Each hit has 8 seconds to follow the one before. Hits at 0, 7 and 14 seconds bury at the
        // third, while hits at 0 and 9 leave the count at 1.
        if (T - P->LastSnowHitAt > HitMemory) P->SnowHits = 0;
        ++P->SnowHits;
        P->LastSnowHitAt = T;
        P->ForceNetUpdate();
        if (P->SnowHits >= HitsToBury) {
            P->SnowHits = 0;
            CountEvent("snow-bury");
            const FString Cause =
                Thrower ? FString::Printf("%s's snowball", *Thrower->DisplayName) : FString("a snowball");
            FreezePenguin(P, Thrower, Cause, false);
        } else {
            SnowKnock(P, Ball.Dir);
        }
        return true;
    }
    if (IsWalkableKind(TileKind(Next))) return Advance();
    GS->MulticastSnowSplat(Ball.Id, Ball.Cell, false);
    return true;
}

// Steps the balls in the air as far as the clock demands. Leaving Playing ends it at once, because
// the list may be empty by then.
void AJIGameMode::SnowballFlights() {
    const AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    const float T = Now();
    for (int32 I = Snowballs.Num() - 1; I >= 0; --I) {
        if (GS->Phase != EJIPhase::Playing) return;
        if (!Snowballs.IsValidIndex(I)) continue;
        // Stepped on a copy: a step may end the match, which empties the list.
        FJISnowball Ball = Snowballs[I];
        bool bEnded = false;
        // Catches up after a slow frame. A ball due at 1.00 in a frame at 1.20 steps for 1.00,
        // 1.09 and 1.18, and is next due at 1.27. Adding the step to the due time, not to the
        // current time, keeps its speed independent of the frame rate.
        while (!bEnded && Ball.NextStepAt <= T) {
            Ball.NextStepAt += StepOf(Ball);
            bEnded = SnowballHit(Ball);
            if (GS->Phase != EJIPhase::Playing) return;
        }
        if (!Snowballs.IsValidIndex(I)) continue;
        if (bEnded)
            Snowballs.RemoveAt(I);
        else
            Snowballs[I] = Ball;
    }
}

// Shared by snowballs, tackles and the avalanche. It stops the victim's input for the fall and
// pushes it one tile along D, turned to face where the blow came from.
void AJIGameMode::SnowKnock(AJIPenguin* V, EJIDir D) {
    if (!V || static_cast<uint8>(D) > EJIDirMax) return;
    const float T = Now();
    V->KnockedUntil = T + KnockSeconds;
    V->RequestQueue.Empty();
    V->bKeyHeld = false;
    V->bDashRequested = false;
    V->PendingHitAt = -1.f;
    LastFreezeAt = T;
    const FIntPoint Next = V->Tile + DirDelta(D);
    if (CanEnterTile(V, Next)) {
        V->SetMove(V->Tile, Next, EJIMoveKind::Slide, Opposite(D), KnockSlide, false);
        V->MoveDir = D;  // a knock onto ice goes on sliding this way
    } else {
        // The way is blocked, so the victim only turns on its own tile.
        V->SetMove(V->Tile, V->Tile, EJIMoveKind::Turn, Opposite(D), 0.f, false);
    }
    V->ForceNetUpdate();
    CountEvent("snow-knock");
}

// Knocks over at most one opponent on the cell. One who is already down is passed over, so a slide
// cannot extend the fall.
void AJIGameMode::SnowTackle(AJIPenguin* Slider, FIntPoint Cell, EJIDir Dir) {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !Slider || !IsSnowFortMatch() || GS->Phase != EJIPhase::Playing || Slider->bFrozen) return;
    if (static_cast<uint8>(Dir) > EJIDirMax) return;
    const float T = Now();
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        AJIPenguin* P = Entry.Get();
        if (!P || P == Slider || P->bFrozen || P->Tile != Cell || P->Team == Slider->Team) continue;
        if (P->KnockedUntil > T) continue;
        SnowKnock(P, Dir);
        CountEvent("snow-tackle");
        return;
    }
}

// The flights come first because they can end the match; the phase is then tested before anything
// else changes.
void AJIGameMode::SnowTick() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    SnowballFlights();
    if (GS->Phase != EJIPhase::Playing) return;
    const float T = Now();

    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        AJIPenguin* P = Entry.Get();
        // The same limit as in SnowballHit, applied here so that an old count also disappears when
        // no further hit arrives.
        if (P && P->SnowHits > 0 && T - P->LastSnowHitAt > HitMemory) {
            P->SnowHits = 0;
            P->ForceNetUpdate();
        }
    }

    bool bBack = false;
    // The keys are copied because the loop removes entries from the map.
    const TArray<FIntPoint> Pending = SnowmanRespawns.GetKeys();
    const TArray<AJIPenguin*> Everyone = GetWorld()->GetActorsOfClass<AJIPenguin>();
    for (const FIntPoint& Tile : Pending) {
        float* At = SnowmanRespawns.Find(Tile);
        if (!At || *At > T) continue;
        // Looks at all penguins, not just those in the match. While somebody stands on the tile
        // the snowman tries again every second.
        if (Everyone.ContainsByPredicate([Tile](const AJIPenguin* P) { return P->Tile == Tile; })) {
            *At = T + SnowmanRetry;
            continue;
        }
        GS->DestroyedTiles.Remove(Tile);
        SnowmanRespawns.Remove(Tile);
        bBack = true;
    }
    if (bBack) GS->OnRep_Destroyed();

    if (T >= NextAvalancheAt) StartAvalanche();
    AvalancheSweep();
}

// Chooses a lane and announces it; AvalancheSweep does the damage once the 3-second warning has
// passed.
void AJIGameMode::StartAvalanche() {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !GetArenaWorld()) return;
    const FJIArenaLayout& Arena = CurrentArena();
    const float T = Now();
    NextAvalancheAt = T + AvalancheFirstGap + AvalancheGapSpread * FMath::RandUnit();

    // With 40 columns the spread is 24, so the lane's middle lies 8 to 31 columns from the origin.
    // An arena too narrow for both margins uses column 8.
    const int32 Spread = Arena.Size.X - 2 * AvalancheMargin;
    const int32 Column = Arena.Origin.X + AvalancheMargin + (Spread > 0 ? FMath::RandPick(Spread) : 0);
    const bool bUp = FMath::RandPick(2) == 0;
    AvalancheDir = bUp ? EJIDir::Up : EJIDir::Down;
    const int32 FirstRow = bUp ? Arena.Origin.Y + Arena.Size.Y - 2 : Arena.Origin.Y + 1;
    const int32 Length = std::max(0, Arena.Size.Y - 2);
    const FIntPoint First(Column, FirstRow);

    // Set one row before the lane, because the sweep moves on before it strikes.
    AvalancheRow = First - DirDelta(AvalancheDir);
    AvalancheRowsLeft = Length;
    AvalancheNextRowAt = T + AvalancheWarning;
    AvalancheLane.Empty();
    for (int32 Row = 0; Row < Length; ++Row)
        for (int32 DX = -1; DX <= 1; ++DX)
            AvalancheLane.Add(First + DirDelta(AvalancheDir) * Row + FIntPoint(DX, 0));

    GS->MulticastAvalanche(First, AvalancheDir, Length, AvalancheWidth,
                           static_cast<float>(GS->GetServerWorldTimeSeconds()) + AvalancheWarning,
                           AvalancheRowStep);
    SystemMessage("AVALANCHE! Get out of the red lane!");
}

void AJIGameMode::AvalancheSweep() {
    const AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    const float T = Now();
    // Several rows can fall due in one slow frame, and they are struck in order. With 18 rows the
    // last follows the first by 17 times 0.13, or 2.21 seconds.
    while (AvalancheRowsLeft > 0 && T >= AvalancheNextRowAt && GS->Phase == EJIPhase::Playing) {
        --AvalancheRowsLeft;
        AvalancheNextRowAt += AvalancheRowStep;
        AvalancheRow = AvalancheRow + DirDelta(AvalancheDir);
        for (int32 DX = -1; DX <= 1; ++DX) {
            const FIntPoint Cell = AvalancheRow + FIntPoint(DX, 0);
            SmashSnowman(Cell);
            // Copied for the same reason as in SnowballHit, so the loop does not depend on the
            // member list staying as it is.
            const TArray<TWeakObjectPtr<AJIPenguin>> Penguins = MatchPenguins;
            for (const TWeakObjectPtr<AJIPenguin>& Entry : Penguins)
                if (AJIPenguin* P = Entry.Get(); P && !P->bFrozen && P->Tile == Cell)
                    SnowKnock(P, AvalancheDir);
        }
    }
    if (AvalancheRowsLeft <= 0) AvalancheLane.Empty();
}
