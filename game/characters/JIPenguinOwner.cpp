// Owner side of the penguin: the owning client of a remote player moves its penguin at once and
// reports every move to the server, which corrects it only when the move fails there. The local
// tests here mirror the server's enter rule on the state this client sees.
//
// Two clocks: local world time for the predicted moves (PredEndAt, NextPredStepAt, NextSwingAt);
// server time (GetServerTime) against the replicated KnockedUntil and DashReadyAt.
#include "engine/world/Controller.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/module/JITileKind.h"

namespace {
constexpr float DashDuration = 0.26f;
constexpr float DashCooldown = 2.5f;
constexpr float SlideStep = 0.075f;
constexpr float SlideLateSlack = 0.05f;
constexpr float MinSlideVisual = 0.02f;
constexpr float HitCooldown = 0.45f;
constexpr float HitQueueWindow = 0.12f;  // a hit pressed this close to a move's end fires at its end
constexpr float StandingTurnDelay = 0.09f;
constexpr float KeyChangeGrace = 0.05f;  // a key changed this soon after a move still steps at once
}  // namespace

bool AJIPenguin::OtherPenguinOn(FIntPoint Cell) const {
    const AJIGameState* GS = GetJIGameState();
    if (!GS) return false;
    for (const AJIPenguin* P : TActorRange<AJIPenguin>(GetWorld())) {
        if (P != this && !P->bAway && P->Tile == Cell) return true;
    }
    return false;
}

bool AJIPenguin::ClientCanEnter(FIntPoint Cell) const {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !GS->World) return false;
    if (!IsWalkableKind(GS->World->GetTileKind(Cell))) return false;
    if (OtherPenguinOn(Cell)) return false;
    if (GS->LiveBombs.ContainsByPredicate([&](const FJIBombState& B) { return B.Tile == Cell; }))
        return false;
    const AJILeopard* L = GS->Leopard.Get();
    return !(L && !L->bDead && L->Tile == Cell);
}

bool AJIPenguin::PredictStep(EJIDir Dir, float NowTime) {
    const FIntPoint Target = PredTile + DirDelta(Dir);
    if (!ClientCanEnter(Target)) {
        if (Dir != Move.Facing) {
            Move.Facing = Dir;
            ServerRequestMove(PredTile, PredTile, EJIMoveKind::Turn, Dir);
        }
        return false;
    }
    const FIntPoint From = PredTile;
    const float Step = WalkStep();
    Move.From = From;
    Move.To = Target;
    Move.Kind = EJIMoveKind::Walk;
    Move.Facing = Dir;
    Move.Duration = Step;
    PredTile = Target;
    Tile = Target;
    bPredSliding = true;
    SlideDir = Dir;
    PredEndAt = NowTime + Step;
    StartVisual(Target, EJIMoveKind::Walk, Step);
    ServerRequestMove(From, Target, EJIMoveKind::Walk, Dir);
    return true;
}

bool AJIPenguin::PredictDash(float NowTime) {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !GS->World || GetServerTime() < DashReadyAt) return false;
    const EJIDir Dir = bOwnerKeyHeld ? OwnerHeldDir : Move.Facing;
    const FIntPoint Middle = PredTile + DirDelta(Dir);
    const FIntPoint Target = Middle + DirDelta(Dir);
    if (!IsDashPassableKind(GS->World->GetTileKind(Middle)) || OtherPenguinOn(Middle)) return false;
    if (!ClientCanEnter(Target)) return false;
    const FIntPoint From = PredTile;
    Move.From = From;
    Move.To = Target;
    Move.Kind = EJIMoveKind::Dash;
    Move.Facing = Dir;
    Move.Duration = DashDuration;
    PredEndAt = NowTime + DashDuration;
    PredTile = Target;
    Tile = Target;
    bPredSliding = true;
    SlideDir = Dir;
    DashReadyAt = GetServerTime() + DashCooldown;  // local copy until the server's value arrives
    StartVisual(Target, EJIMoveKind::Dash, DashDuration);
    ServerRequestMove(From, Target, EJIMoveKind::Dash, Dir);
    return true;
}

bool AJIPenguin::PredictSlideContinue(float NowTime) {
    if (!bPredSliding) return false;
    bPredSliding = false;
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !GS->World || GS->World->GetTileKind(PredTile) != EJITileKind::Ice) return false;
    const FIntPoint Next = PredTile + DirDelta(SlideDir);
    if (!ClientCanEnter(Next)) return false;
    if (bOwnerKeyHeld && OwnerHeldDir != SlideDir) {
        const FIntPoint Side = PredTile + DirDelta(OwnerHeldDir);
        if (GS->World->GetTileKind(Side) != EJITileKind::Ice && ClientCanEnter(Side)) {
            NextPredStepAt = NowTime;  // the tick steps off the ice from this cell
            return false;
        }
    }
    // The server continues slides by itself, so no request is sent.
    Move.From = PredTile;
    Move.To = Next;
    Move.Kind = EJIMoveKind::Slide;
    Move.Facing = SlideDir;
    Move.Duration = SlideStep;
    PredTile = Next;
    Tile = Next;
    PredEndAt = std::max(NowTime - SlideLateSlack, PredEndAt) + SlideStep;
    StartVisual(Next, EJIMoveKind::Slide, std::max(PredEndAt - NowTime, MinSlideVisual));
    bPredSliding = true;
    return true;
}

void AJIPenguin::OnMoveKey(EJIDir Dir, bool bPressed) {
    const float T = Now();
    if (!bPressed) {
        bOwnerKeyHeld = false;
        return;
    }
    if (bOwnerKeyHeld && OwnerHeldDir == Dir) return;
    bOwnerKeyHeld = true;
    OwnerHeldDir = Dir;
    if (bFrozen || !bCanMove || GetServerTime() < KnockedUntil) return;
    if (T < PredEndAt) {
        NextPredStepAt = T;  // the tick steps when the move ends
        return;
    }
    if (Move.Facing != Dir) {
        Move.Facing = Dir;
        ServerRequestMove(PredTile, PredTile, EJIMoveKind::Turn, Dir);
        if (T - PredEndAt < KeyChangeGrace) {
            NextPredStepAt = T;
            PredictStep(Dir, T);
        } else {
            NextPredStepAt = T + StandingTurnDelay;
        }
        return;
    }
    NextPredStepAt = T;
    PredictStep(Dir, T);
}

void AJIPenguin::OnDashPressed() {
    const float T = Now();
    if (bFrozen || !bCanMove || GetServerTime() < KnockedUntil) return;
    if (PredEndAt <= T) {
        PredictDash(T);
    } else {
        bDashQueued = true;
    }
}

void AJIPenguin::OwnerSwing(float NowTime) {
    NextSwingAt = NowTime + HitCooldown;
    SwingStartedAt = NowTime;  // the owner draws its own swing
    ServerRequestHit(Move.Facing);
}

void AJIPenguin::OnHitPressed() {
    const float T = Now();
    if (bFrozen || GetServerTime() < KnockedUntil || T < NextSwingAt) return;
    if (T >= PredEndAt) {
        OwnerSwing(T);
    } else if (PredEndAt - T < HitQueueWindow) {
        bHitQueued = true;
    }
}

void AJIPenguin::OwnerTick(float NowTime) {
    if (!bPredReady) {
        bPredReady = true;
        const FVector L = GetActorLocation();
        // Nearest cell, ties upward.
        PredTile = FIntPoint(static_cast<int32>(std::floor(L.X / 100.0 + 0.5)),
                             static_cast<int32>(std::floor(L.Y / 100.0 + 0.5)));
        Tile = PredTile;
    }
    if (bFrozen || !bCanMove || NowTime < PredEndAt || GetServerTime() < KnockedUntil) return;
    if (PredictSlideContinue(NowTime)) return;
    if (bHitQueued) {
        bHitQueued = false;
        if (!bOwnerKeyHeld && NowTime >= NextSwingAt) OwnerSwing(NowTime);
    }
    if (bDashQueued) {
        bDashQueued = false;
        if (PredictDash(NowTime)) return;
    }
    if (bOwnerKeyHeld && NowTime >= NextPredStepAt) PredictStep(OwnerHeldDir, NowTime);
}
