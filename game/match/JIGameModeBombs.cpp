// Bombs and shells, blasts, freezing, pulling a penguin onto a tile, and smashing snowmen.
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIBlastRules.h"
#include "game/match/JIGameMode.h"

namespace {
// Carries a bomb record from placement to blast. HandleBomb checks the key press and PlaceBomb
// adds a record to Bombs; SlideKickedBombs moves kicked ones, and ExplodeDueBombs passes due
// records to Explode, which breaks tiles, shortens other fuses and then strikes the leopard and
// the penguins. Bombs is the working list and GS->LiveBombs a copy of its placed records, so
// moving a placed bomb calls for PublishBombs. FreezePenguin and PushPenguin also serve the hit
// key.
constexpr float PushSlide = 0.1f;  // a penguin pulled onto a tile slides there in this time
constexpr float SnowmanComesBack = 30.f;
}  // namespace

TArray<FIntPoint> AJIGameMode::BlastTiles(FIntPoint Centre, int32 Range) const {
    return JIBlastRules::BlastTiles(Centre, Range, [this](FIntPoint T) { return TileKind(T); });
}

// Returns false and changes nothing if the tile is not walkable, already holds a bomb, or belongs
// to the duel tiles while a duel runs. Owner may be null; the bomb then has team None.
bool AJIGameMode::PlaceBomb(FIntPoint Tile, AJIPenguin* Owner, uint8 Source) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !GetArenaWorld()) return false;
    if (!IsWalkableKind(TileKind(Tile)) || HasBombAt(Tile)) return false;
    const float T = Now();
    if (GS->DuelUntil > T && CurrentArena().DuelTiles.Contains(Tile)) return false;

    FJIBombRecord Bomb;
    Bomb.Id = NextBombId++;
    Bomb.Tile = Tile;
    Bomb.ExplodeAt = T + JIBlastRules::FuseSeconds;
    // The range is fixed here, so a later change of GS->BombRange does not alter bombs already
    // lying on the ice.
    Bomb.Range = GS->BombRange;
    Bomb.bPlaced = true;
    Bomb.Owner = Owner;
    Bomb.Team = Owner ? Owner->Team : EJITeam::None;
    Bomb.Source = Source;
    Bombs.Add(Bomb);
    PublishBombs();
    return true;
}

// Rebuilds the whole list rather than patching it. Shells have bPlaced false and are left out.
void AJIGameMode::PublishBombs() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->LiveBombs.Empty();
    for (const FJIBombRecord& B : Bombs) {
        if (!B.bPlaced) continue;
        FJIBombState State;
        State.Id = B.Id;
        State.Tile = B.Tile;
        State.ExplodeAt = B.ExplodeAt;
        // The state holds one byte: a range of 300 is published as 255, where a bare cast would
        // wrap it to 44. Explode still uses the full value from the record.
        State.Range = static_cast<uint8>(FMath::Clamp(B.Range, 0, 255));
        State.Team = B.Team;
        GS->LiveBombs.Add(State);
    }
    GS->OnRep_Bombs();
}

void AJIGameMode::HandleBomb(AJIPenguin* Penguin) {
    const AJIGameState* GS = GetJIGameState();
    if (!Penguin || !GS || GS->MapIndex != 3 || GS->Phase != EJIPhase::Playing) return;
    if (!Penguin->bInMatch || Penguin->bFrozen || !Penguin->bCanMove || IsDuelling(Penguin)) return;
    // Counts the penguin's own bombs that have not yet blown up. With BombMax 2 and two of them
    // live the key does nothing, until Explode removes one of the records.
    int32 Placed = 0;
    for (const FJIBombRecord& B : Bombs)
        if (B.bPlaced && B.Owner == Penguin) ++Placed;
    if (Placed < Penguin->BombMax) PlaceBomb(Penguin->Tile, Penguin, 0);
}

void AJIGameMode::HandleDash(AJIPenguin* Penguin) {
    if (!Penguin || Penguin->bFrozen) return;
    const float T = Now();
    if (T < Penguin->KnockedUntil) return;
    if (Penguin->bInMatch && IsBombBayMatch()) return;
    // A dash pressed in mid-move is only noted. FreezePenguin and PushPenguin clear the note, so
    // it does not outlive either.
    if (T >= Penguin->MoveEndAt)
        Penguin->TryDash(T);
    else
        Penguin->bDashRequested = true;
}

// Moves each sliding bomb by at most one tile per call. ExplodeAt is left alone, so the fuse keeps
// burning during the slide.
void AJIGameMode::SlideKickedBombs() {
    const float T = Now();
    bool bMoved = false;
    for (FJIBombRecord& B : Bombs) {
        if (!B.bSliding || T < B.NextSlideAt) continue;
        const FIntPoint Next = B.Tile + DirDelta(B.SlideDir);
        if (IsCellFree(Next, nullptr)) {
            B.Tile = Next;
            // Counting from the planned time keeps the pace even when a call comes slightly late.
            // After a long stall T wins, so the missed steps are dropped instead of piling up.
            B.NextSlideAt = std::max(B.NextSlideAt + JIBlastRules::SlideStep, T);
            bMoved = true;
        } else {
            B.bSliding = false;
        }
    }
    if (bMoved) PublishBombs();
}

void AJIGameMode::ExplodeDueBombs() {
    const AJIGameState* GS = GetJIGameState();
    // The search starts afresh each round because Explode removes a record and may bring other
    // fuses forward. The phase is read again too, since a blast can end the round and the
    // remaining bombs must then stay quiet.
    while (GS && GS->Phase == EJIPhase::Playing) {
        const float T = Now();
        const int32 Due = Bombs.IndexOfByPredicate([T](const FJIBombRecord& B) { return B.ExplodeAt <= T; });
        if (Due == INDEX_NONE) return;
        Explode(Due);
    }
}

void AJIGameMode::Explode(int32 Index) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !Bombs.IsValidIndex(Index)) return;
    // Copied because RemoveAt destroys the element, and removed first so the bomb cannot find
    // itself in the chain loop below.
    const FJIBombRecord Bomb = Bombs[Index];
    Bombs.RemoveAt(Index);
    const float T = Now();
    // Worked out before any tile is added to DestroyedTiles, so what this blast breaks does not
    // lengthen its own reach.
    const TArray<FIntPoint> Tiles = BlastTiles(Bomb.Tile, Bomb.Range);

    bool bDestroyed = false;
    for (const FIntPoint& Tile : Tiles) {
        if (IsBlastBreakableKind(TileKind(Tile))) {
            GS->DestroyedTiles.Add(Tile);
            bDestroyed = true;
        }
        // Taking the smaller time means a chain can only shorten a fuse: a bomb due sooner than T
        // + ChainDelay keeps its own time.
        for (FJIBombRecord& Other : Bombs)
            if (Other.Tile == Tile) Other.ExplodeAt = std::min(Other.ExplodeAt, T + JIBlastRules::ChainDelay);
    }
    if (bDestroyed) GS->OnRep_Destroyed();
    if (Bomb.bPlaced) PublishBombs();
    GS->MulticastExplode(Bomb.Id, Tiles);

    AJIPenguin* Placer = Bomb.Owner.Get();
    const FString Cause = JIBlastRules::CauseText(Bomb.Source, Placer ? &Placer->DisplayName : nullptr);
    BlastLeopard(Tiles, Cause);

    // The loop walks a copy, so it stays valid even if the round's end changes MatchPenguins.
    const TArray<TWeakObjectPtr<AJIPenguin>> Victims = MatchPenguins;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : Victims) {
        AJIPenguin* P = Entry.Get();
        if (!P || P->bFrozen) continue;
        if (GS->Phase != EJIPhase::Playing) break;  // a freeze ended the round
        if (T < P->StarUntil) continue;
        if (JIBlastRules::SparesForTeam(P->Team, P == Placer, Bomb.Team)) continue;
        const FIntPoint* Hit =
            Tiles.FindByPredicate([&](FIntPoint Tile) { return P->OccupiesCell(Tile, T); });
        if (!Hit) continue;
        AJIPenguin* Credited =
            JIBlastRules::CreditsPlacer(Placer != nullptr, Placer ? Placer->Team : EJITeam::None, P->Team)
                ? Placer
                : nullptr;
        // The result is ignored on purpose of the blast rule: a penguin that cannot enter the hit
        // tile is frozen where it is. HandleHit, in contrast, freezes only after a successful
        // push.
        PushPenguin(P, *Hit);
        FreezePenguin(P, Credited, Cause, false);
    }
}

// Does not ask whether Victim is already frozen; Explode and HandleHit test that before calling. A
// null Credited just means nobody scores the freeze.
void AJIGameMode::FreezePenguin(AJIPenguin* Victim, AJIPenguin* Credited, const FString& Cause,
                                bool bIgnoreStar) {
    if (!Victim) return;
    const float T = Now();
    if (!bIgnoreStar && T < Victim->StarUntil) return;
    Victim->bFrozen = true;
    Victim->KnockedUntil = 0.f;
    Victim->bKeyHeld = false;
    Victim->bDashRequested = false;
    Victim->OnRep_Frozen();
    Victim->ForceNetUpdate();
    if (Credited) ++Credited->Freezes;
    LastFreezeAt = T;
    SystemMessage(FString::Printf("%s was frozen by %s.", *Victim->DisplayName, *Cause));
    // Comes last, so the round is judged with this victim already marked frozen and the freeze
    // already counted.
    CheckRoundEnd(Cause);
}

// True means the penguin is on the tile or now sliding to it. If it is already there, its queue
// and current move are left untouched.
bool AJIGameMode::PushPenguin(AJIPenguin* Penguin, FIntPoint Tile) {
    if (!Penguin) return false;
    if (Penguin->Tile == Tile) return true;
    if (!CanEnterTile(Penguin, Tile)) return false;
    Penguin->RequestQueue.Empty();
    Penguin->bKeyHeld = false;
    Penguin->bDashRequested = false;
    Penguin->SetMove(Penguin->Tile, Tile, EJIMoveKind::Slide, Penguin->Move.Facing, PushSlide, false);
    return true;
}

void AJIGameMode::SmashSnowman(FIntPoint Tile) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || TileKind(Tile) != EJITileKind::Snowman) return;
    GS->DestroyedTiles.Add(Tile);
    GS->OnRep_Destroyed();
    // No bomb record is involved, so -1 takes the place of the bomb id.
    GS->MulticastExplode(-1, {Tile});
    // In a snow fort match the tile is noted with its return time: smashed at 100 s, it is due at
    // 130 s.
    if (IsSnowFortMatch()) SnowmanRespawns.Add(Tile, Now() + SnowmanComesBack);
    CountEvent("snowman");
}

void AJIGameMode::BlastLeopard(const TArray<FIntPoint>& Tiles, const FString& Cause) {
    AJILeopard* L = GetLiveLeopard();
    if (!L) return;
    const float T = Now();
    // Team and owner do not matter: any blast beats a leopard without a running star.
    if (L->StarUntil > T) return;
    // One shared tile is enough, and the leopard is struck once however many blast tiles it
    // covers.
    if (Tiles.ContainsByPredicate([&](FIntPoint Tile) { return LeopardOccupiesCell(L, Tile, T); }))
        LeopardBlown(L, Cause);
}
