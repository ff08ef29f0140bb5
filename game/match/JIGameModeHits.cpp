// The hit key: thaw a frozen mate, freeze an opponent, kick a bomb, strike the leopard, smash a
// snowman.
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"
#include "game/match/JIHitRules.h"

namespace {
// Resolves one press of the hit key against the single tile in front of the penguin. HandleHit
// first settles the timing, then tries targets in a fixed order: snowman, bomb, leopard, penguin;
// the first that applies ends the hit. Bombs and the leopard count only in a Bomb Bay match.
// Freezing, pushing and smashing are left to the methods shared with the bomb code.
constexpr uint8 SnowballsFromSnowman = 3;
}  // namespace

void AJIGameMode::HandleHit(AJIPenguin* Hitter) {
    // The facing is checked as a raw number because DirDelta is about to turn it into a step.
    if (!Hitter || static_cast<uint8>(Hitter->Move.Facing) > EJIDirMax) return;
    const float T = Now();
    const JIHitRules::FHitTiming Timing =
        JIHitRules::DecideHit(T, Hitter->bFrozen, Hitter->NextHitAt, Hitter->KnockedUntil, Hitter->MoveEndAt);
    // A deferred hit only stores its time here; nothing is swung and no cooldown starts.
    if (Timing.Timing == JIHitRules::EHitTiming::Deferred) Hitter->PendingHitAt = Timing.PendingHitAt;
    if (Timing.Timing != JIHitRules::EHitTiming::Now) return;

    // The cooldown and the swing come before any target is looked at, so a miss costs as much as a
    // hit.
    Hitter->NextHitAt = T + JIHitRules::Cooldown;
    Hitter->Swing();
    const EJIDir Facing = Hitter->Move.Facing;
    const FIntPoint Target = Hitter->Tile + DirDelta(Facing);

    const AJIGameState* GS = GetJIGameState();
    const bool bMatchPlay = GS && Hitter->bInMatch && GS->Phase == EJIPhase::Playing;
    // A match penguin hits nothing outside the Playing phase. One that is not in a match goes on,
    // but only as far as the snowman.
    if (Hitter->bInMatch && !bMatchPlay) return;

    if (TileKind(Target) == EJITileKind::Snowman) {
        SmashSnowman(Target);
        if (bMatchPlay && IsSnowFortMatch()) {
            const FJIArenaLayout& Arena = CurrentArena();
            // Integer division picks the middle: an 11 by 11 arena at (20, 0) gives (25, 5).
            const FIntPoint PondCentre = Arena.Origin + FIntPoint(Arena.Size.X / 2, Arena.Size.Y / 2);
            if (Target == PondCentre) {
                Hitter->bGiantBall = true;
                SystemMessage(FString::Printf("%s dug the GIANT SNOWBALL out of the pond's snowman!",
                                              *Hitter->DisplayName));
            } else {
                // Set, not added: a penguin with one ball left has three afterwards, not four.
                Hitter->Snowballs = SnowballsFromSnowman;
            }
            Hitter->ForceNetUpdate();
        }
        return;
    }
    if (!bMatchPlay) return;

    if (IsBombBayMatch()) {
        if (Hitter->bBoot) {
            // A bomb already sliding is not matched, so it cannot be turned until it stops. The
            // pointer leads into the Bombs array and must not be used after a record is added or
            // removed.
            FJIBombRecord* Bomb = Bombs.FindByPredicate(
                [&](const FJIBombRecord& B) { return B.bPlaced && B.Tile == Target && !B.bSliding; });
            if (Bomb) {
                Bomb->bSliding = true;
                Bomb->SlideDir = Facing;
                // Due at once, so the next SlideKickedBombs call makes the first step.
                Bomb->NextSlideAt = T;
                CountEvent("kick");
                return;
            }
        }
        if (AJILeopard* L = GetLiveLeopard(); L && LeopardOccupiesCell(L, Target, T)) {
            HitLeopard(L, Hitter);
            return;
        }
    }

    AJIPenguin* Victim = nullptr;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        AJIPenguin* P = Entry.Get();
        if (P && P != Hitter && P->OccupiesCell(Target, T)) {
            Victim = P;
            break;
        }
    }
    if (!Victim) return;

    // Mates are only ever thawed; hitting an unfrozen one does nothing. An opponent must be pushed
    // onto Target before it is frozen.
    if (Victim->Team == Hitter->Team) {
        if (!Victim->bFrozen) return;
        Victim->bFrozen = false;
        Victim->SnowHits = 0;
        Victim->OnRep_Frozen();
        Victim->ForceNetUpdate();
        ++Hitter->Saves;
        // A thaw sets the same time stamp as a freeze.
        LastFreezeAt = T;
        SystemMessage(FString::Printf("%s was unfrozen by %s.", *Victim->DisplayName, *Hitter->DisplayName));
        return;
    }
    // A running star protects from bombs, not from hits.
    if (!Victim->bFrozen && PushPenguin(Victim, Target))
        FreezePenguin(Victim, Hitter, Hitter->DisplayName, true);
}
