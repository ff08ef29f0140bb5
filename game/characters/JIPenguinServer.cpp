// Server side of the penguin: the move function, held-key steps, the owner's request queue with its
// checks and corrections, dashes, ice slides and swings. Runs where this machine is the authority.
#include "engine/world/Controller.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIMoveRules.h"
#include "game/characters/JIPenguin.h"
#include "game/module/JITileKind.h"

namespace {
constexpr float DashDuration = 0.26f;
constexpr float DashCooldown = 2.5f;
constexpr float DashRequestTolerance = 0.2f;  // an owner's dash may arrive this early
constexpr float SlideStep = 0.075f;
constexpr float SlideLateSlack = 0.05f;  // a late tick shifts a slide by at most this much
constexpr float HeldTurnDelay = 0.09f;
constexpr int32 MaxQueuedRequests = 4;
constexpr float ResyncSpacing = 1.f;

// Turn and Teleport fall outside, so after them SetMove leaves bMoving false.
bool IsTravelKind(EJIMoveKind Kind) {
    return Kind == EJIMoveKind::Walk || Kind == EJIMoveKind::Dash || Kind == EJIMoveKind::Slide;
}
}  // namespace

// Each speed level takes 0.015 s off the 0.3 s step, so level 4 gives 0.24 s. Nothing is clamped
// here: the level has to stay below 20 for a positive duration.
float AJIPenguin::WalkStep() const { return 0.3f - 0.015f * static_cast<float>(SpeedLevel); }

IJIMoveRules* AJIPenguin::Rules() const { return JIMoveRules::Find(GetWorld()); }

bool AJIPenguin::HasArena() const {
    const AJIGameState* GS = GetJIGameState();
    return GS && GS->World;
}

bool AJIPenguin::IsIce(FIntPoint Cell) const {
    const AJIGameState* GS = GetJIGameState();
    return GS && GS->World && GS->World->GetTileKind(Cell) == EJITileKind::Ice;
}

// Tile becomes the target when the move starts, not when it ends, so rule checks made during the
// move already see the destination. Move.From and MoveEndAt tell how far along it is.
void AJIPenguin::SetMove(FIntPoint From, FIntPoint To, EJIMoveKind Kind, EJIDir Facing, float Duration,
                         bool bOwnerPredicted) {
    // When Begin returns false, Tile, MoveEndAt and bMoving keep their values, yet the update and
    // the owner's message below still go out.
    if (Move.Begin(From, To, Kind, Facing, Duration)) {
        Tile = To;
        MoveEndAt = Now() + Duration;
        bMoving = IsTravelKind(Kind);
        MoveDir = Facing;
        if (IJIMoveRules* R = Rules()) R->OnPenguinEnteredTile(this);
    }
    ForceNetUpdate();
    // An owner that predicted this move already shows it; for other moves a remote owner is told
    // directly.
    if (!bOwnerPredicted && IsRemoteOnServer()) ClientSetMove(Move);
    if (Kind != EJIMoveKind::Turn) {
        StartVisual(To, Kind, Duration);
        ApplySnapRule();
    }
}

void AJIPenguin::Teleport(FIntPoint Cell, EJIDir Facing) {
    SetMove(Cell, Cell, EJIMoveKind::Teleport, Facing, 0.f, false);
}

bool AJIPenguin::TryStep(EJIDir Dir) {
    const FIntPoint Target = Tile + DirDelta(Dir);
    IJIMoveRules* R = Rules();
    if (R && R->CanEnterTile(this, Target)) {
        SetMove(Tile, Target, EJIMoveKind::Walk, Dir, WalkStep(), false);
        return true;
    }
    // A blocked step still turns the penguin towards the obstacle, but the result stays false
    // because no walk began.
    if (Dir != Move.Facing) SetMove(Tile, Tile, EJIMoveKind::Turn, Dir, 0.f, false);
    return false;
}

// A dash covers two cells: from (3,3) with a delta of (1,0) it passes over (4,3) and lands on
// (5,3). The cooldown starts only when the dash does, so a blocked one costs nothing.
bool AJIPenguin::DashFrom(EJIDir Dir, float NowTime) {
    IJIMoveRules* R = Rules();
    if (!R) return false;
    const FIntPoint Middle = Tile + DirDelta(Dir);
    const FIntPoint Target = Middle + DirDelta(Dir);
    if (!R->CanDashOverTile(Middle) || !R->CanEnterTile(this, Target)) return false;
    SetMove(Tile, Target, EJIMoveKind::Dash, Dir, DashDuration, false);
    DashReadyAt = NowTime + DashCooldown;
    return true;
}

// A held key decides the direction before the facing does. The cooldown is exact here; the
// tolerance applies to owner requests in ProcessRequestQueue.
bool AJIPenguin::TryDash(float NowTime) {
    if (!Rules() || bFrozen || !bCanMove || NowTime < DashReadyAt) return false;
    return DashFrom(bKeyHeld ? HeldDir : Move.Facing, NowTime);
}

void AJIPenguin::HandleMoveInput(EJIDir Dir, bool bPressed) {
    const float T = Now();
    // Releases are handled before the knockdown check, so a key let go while knocked down does not
    // stay held.
    if (!bPressed) {
        bKeyHeld = false;
        return;
    }
    if (T < KnockedUntil) return;
    // A repeated press must not get through: the facing already matches after the first one, so it
    // would step at once and cut the turn delay short.
    if (bKeyHeld && HeldDir == Dir) return;
    bKeyHeld = true;
    HeldDir = Dir;
    const bool bIdle = T >= MoveEndAt;
    // A press in a new direction first turns only. Pressed at 10.00, the key starts a step from
    // 10.09 on if still held; released at 10.05, it leaves just the turn.
    if (bIdle && !bFrozen && Move.Facing != Dir) {
        SetMove(Tile, Tile, EJIMoveKind::Turn, Dir, 0.f, false);
        NextStepAt = T + HeldTurnDelay;
        return;
    }
    // During a running move this lets ServerTickMovement take the step as soon as that move ends.
    NextStepAt = T;
    if (bIdle && !bFrozen && bCanMove) TryStep(Dir);
}

// The order sets the priority: a continuing slide, then owner requests, a pending hit, a dash and
// last the held key. Each stage may start a move that pushes MoveEndAt forward and so holds back
// the later ones.
void AJIPenguin::ServerTickMovement(float NowTime) {
    // Most frames no move has just ended: asked here, in line, before the call.
    if (MoveJustEnded(NowTime) && ContinueSlide(NowTime)) return;
    if (!RequestQueue.IsEmpty()) ProcessRequestQueue(NowTime);
    // PendingHitAt is both flag and deadline: a positive value means a hit is waiting for the
    // running move to end. It is cleared before the call, and a hit whose deadline has passed by
    // then is dropped.
    if (PendingHitAt > 0.f && NowTime >= MoveEndAt) {
        const float Deadline = PendingHitAt;
        PendingHitAt = -1.f;
        if (NowTime <= Deadline) {
            if (IJIMoveRules* R = Rules()) R->HandleHit(this);
        }
    }
    if (bFrozen || !bCanMove || NowTime < MoveEndAt || NowTime < KnockedUntil) return;
    if (bDashRequested) {
        // The request is used up even if the dash is refused, and the held key then gets its turn
        // in the same tick.
        bDashRequested = false;
        if (TryDash(NowTime)) return;
    }
    if (bKeyHeld && NowTime >= NextStepAt) TryStep(HeldDir);
}

void AJIPenguin::ServerRequestMove_Implementation(FIntPoint From, FIntPoint To, EJIMoveKind Kind,
                                                  EJIDir Facing) {
    const float T = Now();
    if (bAway || T < KnockedUntil) return;
    // A full queue means the owner is too far ahead, so all waiting requests are discarded and its
    // position is reset.
    if (RequestQueue.Num() >= MaxQueuedRequests) {
        Resync(T);
        return;
    }
    // Steering off the ice during a slide step: the owner left the slide from the cell where the
    // running step began, so the server replaces that step at once instead of queueing.
    if (Kind == EJIMoveKind::Walk && RequestQueue.IsEmpty() && Move.Kind == EJIMoveKind::Slide &&
        T < MoveEndAt && From == Move.From && Facing != Move.Facing && To == From + DirDelta(Facing) &&
        !bFrozen && bCanMove) {
        IJIMoveRules* R = Rules();
        if (R && HasArena() && IsIce(From) && !IsIce(To) && R->CanEnterTile(this, To)) {
            SetMove(From, To, EJIMoveKind::Walk, Facing, WalkStep(), true);
            return;
        }
    }
    RequestQueue.Add(FJIMoveRequest{static_cast<uint8>(Kind), From, To, static_cast<uint8>(Facing), 0});
    ProcessRequestQueue(T);
}

// A hit shares the queue with moves, so it happens after the steps requested before it. With a
// full queue it is dropped without a correction, as it moves nothing.
void AJIPenguin::ServerRequestHit_Implementation(EJIDir Facing) {
    const float T = Now();
    if (bAway || RequestQueue.Num() >= MaxQueuedRequests || T < KnockedUntil) return;
    RequestQueue.Add(
        FJIMoveRequest{static_cast<uint8>(EJIMoveKind::Turn), Tile, Tile, static_cast<uint8>(Facing), 1});
    ProcessRequestQueue(T);
}

void AJIPenguin::ProcessRequestQueue(float NowTime) {
    IJIMoveRules* R = Rules();
    if (!R) return;
    // Turns and hits take no time, so several requests can be served in one call; a walk or dash
    // ends the loop until its MoveEndAt. A slide that can go on comes before the next request.
    while (!RequestQueue.IsEmpty() && NowTime >= MoveEndAt && !ContinueSlide(NowTime)) {
        const FJIMoveRequest Req = RequestQueue[0];
        RequestQueue.RemoveAt(0);
        // The mask keeps a value from the network within 0 to 3; 6, for instance, becomes 2.
        const EJIDir Facing = static_cast<EJIDir>(Req.Facing & 3);
        const EJIMoveKind Kind = static_cast<EJIMoveKind>(Req.Kind);
        if (Req.bHit) {
            if (bFrozen) continue;
            if (Facing != Move.Facing) SetMove(Tile, Tile, EJIMoveKind::Turn, Facing, 0.f, true);
            R->HandleHit(this);
            continue;
        }
        if (Kind == EJIMoveKind::Turn) {
            if (!bFrozen && NowTime >= KnockedUntil)
                SetMove(Tile, Tile, EJIMoveKind::Turn, Facing, 0.f, true);
            continue;
        }
        const FIntPoint Step = DirDelta(Facing);
        // From must equal the server's Tile: a request predicted from another cell is not carried
        // out, even if its target is free.
        const bool bCanAct = !bFrozen && bCanMove && Req.From == Tile && NowTime >= KnockedUntil;
        if (bCanAct && Kind == EJIMoveKind::Walk && Req.To == Req.From + Step &&
            R->CanEnterTile(this, Req.To)) {
            SetMove(Req.From, Req.To, EJIMoveKind::Walk, Facing, WalkStep(), true);
            continue;
        }
        // With the dash ready at 12.5, a request is accepted from 12.3 on. The new cooldown counts
        // from the time it is processed.
        if (bCanAct && Kind == EJIMoveKind::Dash && Req.To == Req.From + Step + Step &&
            NowTime >= DashReadyAt - DashRequestTolerance && R->CanDashOverTile(Req.From + Step) &&
            R->CanEnterTile(this, Req.To)) {
            SetMove(Req.From, Req.To, EJIMoveKind::Dash, Facing, DashDuration, true);
            DashReadyAt = NowTime + DashCooldown;
            continue;
        }
        // Invalid. A request from the server's own cell is corrected at once; one that lags behind
        // is corrected at most once per spacing, since the owner's later requests lag too.
        if (Req.From == Tile || NowTime - LastResyncAt >= ResyncSpacing) {
            Resync(NowTime);
            return;
        }
    }
}

// The remaining requests were built on a position the server refused, so they go too. The teleport
// is sent to the owner only; the server's own Move and MoveEndAt stay as they are.
void AJIPenguin::Resync(float NowTime) {
    RequestQueue.Empty();
    LastResyncAt = NowTime;
    FJIMoveState M;
    M.From = Tile;
    M.To = Tile;
    M.Kind = EJIMoveKind::Teleport;
    M.Duration = 0.f;
    M.Facing = Move.Facing;
    M.Seq = Move.Seq;
    ClientSetMove(M);
}

// Returns true when another slide step has started, which tells callers to leave requests and keys
// waiting.
bool AJIPenguin::ContinueSlide(float NowTime) {
    if (!MoveJustEnded(NowTime)) return false;
    const EJIMoveKind Ended = Move.Kind;
    bMoving = false;
    const FIntPoint Next = Tile + DirDelta(MoveDir);
    const bool bSteerOff = CanSteerOffIce();
    IJIMoveRules* R = Rules();
    const bool bArena = R && HasArena();
    if (!bFrozen && bCanMove && bArena && IsIce(Tile) && R->CanEnterTile(this, Next) && !bSteerOff) {
        // While knocked down the penguin slides helplessly: its facing stays and the owner, who
        // predicts no such slide, is told every step.
        const bool bKnocked = NowTime < KnockedUntil;
        const EJIDir Dir = MoveDir;
        const float OldEnd = MoveEndAt;
        SetMove(Tile, Next, EJIMoveKind::Slide, bKnocked ? Move.Facing : Dir, SlideStep, !bKnocked);
        // SetMove has just set MoveDir to the facing. For a knocked penguin that can differ from
        // the direction of travel, so it is restored or the next step would veer off.
        MoveDir = Dir;
        // Steps are chained to the previous end, not to the tick, so small delays do not add up.
        // With an old end of 2.000, a tick at 2.016 gives 2.075; a tick at 2.100 gives 2.125,
        // since only 0.05 s of lateness is made up.
        MoveEndAt = std::max(NowTime - SlideLateSlack, OldEnd) + SlideStep;
        return true;
    }
    if (Ended == EJIMoveKind::Slide && !bSteerOff) {
        // Still being on ice means the slide was stopped rather than having run out, so the cell
        // ahead gets the tackle.
        if (bArena && IsIce(Tile)) R->SnowTackle(this, Next, MoveDir);
        if (HasAuthority() && GetController() && !IsLocallyControlled()) ClientSlideEnd(Tile);
    }
    return false;
}

// Tells whether the slide should give way to a walk onto a side cell without ice. ContinueSlide
// then starts no step, and the waiting request or held key makes the walk.
bool AJIPenguin::CanSteerOffIce() const {
    IJIMoveRules* R = Rules();
    if (!R || !HasArena() || bFrozen || !bCanMove || !IsIce(Tile) || Now() < KnockedUntil) return false;
    EJIDir Wanted;
    // The first waiting request decides. Unless it is a walk from this very cell, the slide goes
    // on and the request waits.
    if (!RequestQueue.IsEmpty()) {
        const FJIMoveRequest& First = RequestQueue[0];
        if (First.bHit || First.Kind != static_cast<uint8>(EJIMoveKind::Walk) || First.From != Tile)
            return false;
        Wanted = static_cast<EJIDir>(First.Facing & 3);
    } else {
        // A remote owner steers through requests alone, so held keys count only for other
        // penguins.
        if (!bKeyHeld || IsRemoteOnServer()) return false;
        Wanted = HeldDir;
    }
    if (Wanted == MoveDir) return false;
    const FIntPoint Side = Tile + DirDelta(Wanted);
    return !IsIce(Side) && R->CanEnterTile(const_cast<AJIPenguin*>(this), Side);
}

void AJIPenguin::Swing() {
    // The count wraps from 255 to 0, so a change in it, not its size, marks a new swing.
    SwingCount = static_cast<uint8>(SwingCount + 1);
    ForceNetUpdate();
    SwingStartedAt = Now();
}

// During the first half of a move both cells count as occupied. In a 0.3 s walk the old cell is
// given up once 0.15 s or less remain.
bool AJIPenguin::OccupiesCell(FIntPoint Cell, float NowTime) const {
    if (Tile == Cell) return true;
    return NowTime < MoveEndAt && Move.From == Cell && MoveEndAt - NowTime > Move.Duration * 0.5f;
}
