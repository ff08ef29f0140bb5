// "Bomb Bay" extras: the seagull's flights and drops, taking items and their effects, and the
// three-second duel in the ring at the arena's centre.
#include <queue>

#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

namespace {
constexpr float SeagullHeight = 560.f;
constexpr float SeagullSpeed = 700.f;
constexpr int32 SeagullOutside = 7;  // columns beyond the arena where the bird starts and ends
// Added to the moment the bird passes the drop point. Until LandAt is reached the item is already
// in the list but cannot be taken.
constexpr float DropFall = 0.9f;
// The present's test for thunder uses the literal 2, one below this cap, so the two have to change
// together.
constexpr uint8 TopSpeedLevel = 3;
constexpr float StarSeconds = 8.f;
constexpr float DuelSeconds = 3.f;
constexpr float TossDash = 0.45f;
constexpr float LeopardTossDash = 0.5f;
constexpr int32 DuellistOffset = 2;
const char* const LeopardName = "The leopard";

// One item's share of the draw. The shares have to add up to 100, because DrawDropItem rolls 0 to
// 99.
struct FItemWeight {
    EJIItem Item;
    int32 Weight;
};
// Out of 100, tried in this order.
constexpr FItemWeight DropWeights[] = {
    {EJIItem::Thunder, 24}, {EJIItem::BombPlus, 24}, {EJIItem::Present, 14},
    {EJIItem::Boot, 13},    {EJIItem::Star, 12},     {EJIItem::Swords, 13},
};

// The word a present's line ends with.
const char* PresentWord(EJIItem Item) {
    switch (Item) {
        case EJIItem::Thunder:
            return "thunder!";
        case EJIItem::BombPlus:
            return "an extra bomb!";
        case EJIItem::Boot:
            return "the winged boot!";
        case EJIItem::Star:
            return "a star!";
        case EJIItem::Swords:
            return "a duel!";
        default:
            return "";
    }
}

// Walks the table, taking each share off the roll until what is left fits. A roll of 50 becomes 26
// after Thunder and 2 after BombPlus, which is below 14, so it gives a Present.
EJIItem DrawDropItem() {
    int32 Roll = FMath::RandPick(100);
    for (const FItemWeight& W : DropWeights) {
        if (Roll < W.Weight) return W.Item;
        Roll -= W.Weight;
    }
    // Reached only if the shares add up to less than 100; the missing part would then go to the
    // swords.
    return EJIItem::Swords;
}

// Items on the arena at once, and drops per flight, by "Bomb Bay" arena (3 small .. 5 large).
int32 ItemLimit(int32 ArenaIndex) { return ArenaIndex >= 5 ? 8 : (ArenaIndex == 4 ? 6 : 4); }
int32 DropsPerFlight(int32 ArenaIndex) { return ArenaIndex >= 5 ? 3 : 2; }
}  // namespace

// --- Seagull ---

void AJIGameMode::LaunchSeagull() {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !GetArenaWorld()) return;
    const FJIArenaLayout& Arena = CurrentArena();
    const float T = Now();

    // Keeps the flight line between 30% and 70% of the arena's height; the factor 100 turns tiles
    // into world units.
    const double Y = (Arena.Origin.Y + Arena.Size.Y * 0.3 + FMath::RandUnit() * Arena.Size.Y * 0.4) * 100.0;
    const double Left = (Arena.Origin.X - SeagullOutside) * 100.0;
    // The -1 makes both ends lie seven columns outside. With the origin at column 10 and 15
    // columns, the last column is 24 and the bird's ends are columns 3 and 31.
    const double Right = (Arena.Origin.X + Arena.Size.X + SeagullOutside - 1) * 100.0;
    const bool bLeftToRight = FMath::RandPick(2) == 0;
    const FVector From(bLeftToRight ? Left : Right, Y, SeagullHeight);
    const FVector To(bLeftToRight ? Right : Left, Y, SeagullHeight);
    // Derived from the distance, so the bird is equally fast over every arena. The 28 columns
    // between 3 and 31 are 2800 units, which take 4 seconds.
    const float Duration = static_cast<float>((To - From).Size() / SeagullSpeed);
    GS->MulticastSeagull(From, To, Duration);

    // Items still falling count towards the limit, since they are in the list already. Room can be
    // zero or less; the bird then flies without dropping anything.
    const int32 Room = ItemLimit(GS->ArenaIndex) - GS->Pickups.Num();
    const int32 Drops = std::max(0, std::min(DropsPerFlight(GS->ArenaIndex), Room));
    TArray<FIntPoint> Chosen;
    for (int32 I = 0; I < Drops; ++I) {
        const FIntPoint Cell = PickDropCell(Chosen);
        // Nothing frees a cell during this loop, so once one search fails the later ones would
        // fail as well.
        if (Cell == JINoTile) break;
        Chosen.Add(Cell);
        // Spreads the drops evenly over the middle of the flight: two fall at 0.44 and 0.56 of the
        // way, three at 0.42, 0.50 and 0.58. Drops is at least 1 inside the loop, so the division
        // holds.
        const float F = 0.38f + 0.24f * (I + 0.5f) / Drops;
        FJIPickup Item;
        Item.Id = NextPickupId++;
        Item.Tile = Cell;
        Item.Item = DrawDropItem();
        // On a 4-second flight the drop at 0.44 leaves the bird after 1.76 seconds and can be
        // taken after 2.66.
        Item.LandAt = T + F * Duration + DropFall;
        Item.From = From + (To - From) * F;
        GS->Pickups.Add(Item);
    }
    GS->OnRep_Pickups();
    CountEvent("seagull");
}

// Collects every cell that qualifies and draws one with equal chance, instead of guessing cells
// until one fits. JINoTile means that no cell qualified, and LaunchSeagull then stops dropping.
FIntPoint AJIGameMode::PickDropCell(const TArray<FIntPoint>& Chosen) const {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !GetArenaWorld()) return JINoTile;
    const FJIArenaLayout& Arena = CurrentArena();
    const bool bDuel = GS->DuelUntil > Now();
    TArray<FIntPoint> Candidates;
    // The first and last rows are left out: with origin row 0 and 11 rows, rows 1 to 9 are
    // searched.
    for (int32 X = Arena.HuntMinX; X <= Arena.HuntMaxX; ++X)
        for (int32 Y = Arena.Origin.Y + 1; Y <= Arena.Origin.Y + Arena.Size.Y - 2; ++Y) {
            const FIntPoint Cell(X, Y);
            if (Chosen.Contains(Cell) || !IsCellFree(Cell, nullptr) || TileKind(Cell) == EJITileKind::Ice)
                continue;
            if (GS->Pickups.ContainsByPredicate([Cell](const FJIPickup& P) { return P.Tile == Cell; }))
                continue;
            // While a duel runs nothing new is aimed at the ring or its walls. Items that were
            // there before stay in the list, as StartDuel does not touch them.
            if (bDuel && (Arena.DuelTiles.Contains(Cell) || Arena.RingWallTiles.Contains(Cell))) continue;
            Candidates.Add(Cell);
        }
    return Candidates.IsEmpty() ? JINoTile : Candidates[FMath::RandPick(Candidates.Num())];
}

// --- Taking items ---

void AJIGameMode::CollectPickups() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    const float T = Now();
    // The match penguins are looked up once a frame, and again after an item took effect.
    TArray<AJIPenguin*>& Penguins = PickupTakers;
    bool bListed = false;
    // Runs backwards so that RemoveAt shifts only entries that were already visited.
    for (int32 I = GS->Pickups.Num() - 1; I >= 0; --I) {
        if (!GS->Pickups.IsValidIndex(I)) continue;  // an effect may have changed the list
        // Copied, because the entry is removed from the array before its item is applied.
        const FJIPickup Item = GS->Pickups[I];
        if (Item.LandAt > T) continue;
        if (!bListed) {
            Penguins.clear();
            for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
                if (AJIPenguin* P = Entry.Get()) Penguins.Add(P);
            bListed = true;
        }
        // The tile is read first: most penguins stand elsewhere.
        AJIPenguin* Taker = nullptr;
        // There is no early exit, so if several unfrozen penguins share the tile, the last one in
        // the list takes the item.
        for (AJIPenguin* P : Penguins)
            if (P->Tile == Item.Tile && !P->bFrozen) Taker = P;
        AJILeopard* L = nullptr;
        if (!Taker) {
            L = GetLiveLeopard();
            if (!L || L->Tile != Item.Tile) continue;
        }
        // Removed before the effect runs, so that code reached from the effect cannot find the
        // same item and hand it out twice.
        GS->Pickups.RemoveAt(I);
        GS->OnRep_Pickups();
        ApplyPickup(Taker, L, Item.Item, false);
        bListed = false;
    }
}

// Takes at most one item per call, the first in the list that has landed on the penguin's tile.
// Frozen penguins and those outside the match take nothing.
void AJIGameMode::PenguinTakePickup(AJIPenguin* Penguin) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !Penguin || !Penguin->bInMatch || Penguin->bFrozen) return;
    if (!IsBombBayMatch() || GS->Phase != EJIPhase::Playing) return;
    const float T = Now();
    const int32 I = GS->Pickups.IndexOfByPredicate(
        [&](const FJIPickup& P) { return P.Tile == Penguin->Tile && P.LandAt <= T; });
    if (I == INDEX_NONE) return;
    const EJIItem Item = GS->Pickups[I].Item;
    GS->Pickups.RemoveAt(I);
    GS->OnRep_Pickups();
    ApplyPickup(Penguin, nullptr, Item, false);
}

void AJIGameMode::LeopardTakePickup(AJILeopard* InLeopard) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !InLeopard || InLeopard->bDead || GS->Phase != EJIPhase::Playing) return;
    const float T = Now();
    const int32 I = GS->Pickups.IndexOfByPredicate(
        [&](const FJIPickup& P) { return P.Tile == InLeopard->Tile && P.LandAt <= T; });
    if (I == INDEX_NONE) return;
    const EJIItem Item = GS->Pickups[I].Item;
    GS->Pickups.RemoveAt(I);
    GS->OnRep_Pickups();
    ApplyPickup(nullptr, InLeopard, Item, false);
}

// Applies one item to one taker. A present calls this again with the item drawn from it and
// bFromPresent set, and the swords may come back from StartDuel as a star.
void AJIGameMode::ApplyPickup(AJIPenguin* Penguin, AJILeopard* InLeopard, EJIItem Item, bool bFromPresent) {
    if (!Penguin && !InLeopard) return;
    // If both are passed the penguin wins. Clearing the leopard also keeps its messages below from
    // being sent.
    if (Penguin) InLeopard = nullptr;
    const AJIGameState* GS = GetJIGameState();
    const float T = Now();
    const int32 MaxBombs = GetArenaWorld() ? CurrentArena().MaxBombs : 3;
    // These references point into the chosen actor, so each effect below is written once for both
    // kinds of taker.
    uint8& Speed = Penguin ? Penguin->SpeedLevel : InLeopard->SpeedLevel;
    uint8& BombMax = Penguin ? Penguin->BombMax : InLeopard->BombMax;
    float& StarUntil = Penguin ? Penguin->StarUntil : InLeopard->StarUntil;
    const FString Name = Penguin ? Penguin->DisplayName : FString(LeopardName);
    if (Penguin)
        Penguin->ForceNetUpdate();
    else
        InLeopard->ForceNetUpdate();

    // Offers only what would change something for this taker, and no further present, so presents
    // cannot nest. The star is always added, so the draw never meets an empty list. A leopard at
    // speed 3 with all its bombs is certain to get the star.
    if (Item == EJIItem::Present) {
        TArray<EJIItem> Eligible;
        if (Speed <= 2) Eligible.Add(EJIItem::Thunder);
        if (BombMax < MaxBombs) Eligible.Add(EJIItem::BombPlus);
        if (Penguin && !Penguin->bBoot) Eligible.Add(EJIItem::Boot);
        if (Penguin && !(GS && GS->DuelUntil > T)) Eligible.Add(EJIItem::Swords);
        Eligible.Add(EJIItem::Star);
        ApplyPickup(Penguin, InLeopard, Eligible[FMath::RandPick(Eligible.Num())], true);
        return;
    }
    if (bFromPresent) SystemMessage(FString::Printf("%s opened a present: ", *Name) + PresentWord(Item));

    switch (Item) {
        case EJIItem::Thunder:
            Speed = std::min<uint8>(Speed + 1, TopSpeedLevel);
            if (InLeopard && !bFromPresent) SystemMessage("The leopard ate a thunder - it got faster!");
            break;
        case EJIItem::BombPlus:
            // The inner max keeps a taker who is already above the arena's limit from losing
            // bombs. With a limit of 3, a count of 2 becomes 3, while a count of 5 stays 5.
            BombMax = static_cast<uint8>(std::min<int32>(BombMax + 1, std::max<int32>(MaxBombs, BombMax)));
            if (InLeopard && !bFromPresent) SystemMessage("The leopard grabbed an extra bomb!");
            break;
        case EJIItem::Boot:
            if (Penguin) Penguin->bBoot = true;
            break;
        case EJIItem::Star:
            // Restarts the time rather than adding to it: a second star taken 5 seconds after the
            // first ends 13 seconds after the first, not 16.
            StarUntil = T + StarSeconds;
            if (bFromPresent) break;
            if (Penguin)
                SystemMessage(FString::Printf(
                    "%s got a star - no bomb or leopard can freeze them for %d s (a sword still can)!", *Name,
                    static_cast<int32>(StarSeconds)));
            else
                SystemMessage(FString::Printf(
                    "The leopard got a star - no bomb can beat it for %d s (a sword still can)!",
                    static_cast<int32>(StarSeconds)));
            break;
        case EJIItem::Swords:
            if (Penguin)
                StartDuel(Penguin);
            else
                SystemMessage("The leopard tore up the duel swords.");
            break;
        default:
            break;
    }
}

// --- Duel ---

void AJIGameMode::StartDuel(AJIPenguin* Taker) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !Taker || !GetArenaWorld()) return;
    const FJIArenaLayout& Arena = CurrentArena();
    const float T = Now();

    TArray<AJIPenguin*> Candidates;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (AJIPenguin* P = Entry.Get(); P && P->Team != Taker->Team && !P->bFrozen && !P->bAway)
            Candidates.Add(P);
    // With no ring, a duel already running, a frozen taker or nobody to fight, the swords turn
    // into a star. Passing true keeps the star's own announcement silent, and a star never leads
    // back here.
    if (Arena.DuelTiles.IsEmpty() || GS->DuelUntil > T || Taker->bFrozen || Candidates.IsEmpty()) {
        ApplyPickup(Taker, nullptr, EJIItem::Star, true);
        return;
    }
    AJIPenguin* Opponent = Candidates[FMath::RandPick(Candidates.Num())];
    // The wall tiles belong to the set too, or a penguin standing on one would be left where a
    // wall rises.
    TSet<FIntPoint> Ring;
    for (const FIntPoint& Tile : Arena.DuelTiles) Ring.Add(Tile);
    for (const FIntPoint& Tile : Arena.RingWallTiles) Ring.Add(Tile);

    TArray<FString> Tossed;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        AJIPenguin* P = Entry.Get();
        if (!P || P == Taker || P == Opponent || !Ring.Contains(P->Tile)) continue;
        // Steps asked for earlier are dropped, otherwise they could lead the penguin straight back
        // towards the ring.
        P->RequestQueue.Empty();
        P->bKeyHeld = false;
        P->bDashRequested = false;
        const FIntPoint To = FindFreeCellNear(Ring, P->Tile, P);
        P->SetMove(P->Tile, To, EJIMoveKind::Dash, P->Move.Facing, TossDash, false);
        Tossed.Add(P->DisplayName);
    }
    if (AJILeopard* L = GetLiveLeopard(); L && Ring.Contains(L->Tile)) {
        const FIntPoint To = FindFreeCellNear(Ring, L->Tile, L);
        L->SetMove(L->Tile, To, EJIMoveKind::Dash, L->Move.Facing, LeopardTossDash);
        Tossed.Add("the leopard");
    }
    bool bBombsGone = false;
    for (int32 I = Bombs.Num() - 1; I >= 0; --I) {
        if (!Bombs[I].bPlaced || !Ring.Contains(Bombs[I].Tile)) continue;
        const int32 Id = Bombs[I].Id;
        Bombs.RemoveAt(I);
        GS->MulticastExplode(Id, {});  // clients drop it without a blast
        bBombsGone = true;
    }
    if (bBombsGone) PublishBombs();

    DuellistA = Taker;
    DuellistB = Opponent;
    for (AJIPenguin* P : {Taker, Opponent}) {
        P->RequestQueue.Empty();
        P->bKeyHeld = false;
        P->PendingHitAt = -1.f;
    }
    // With the leopard's tile at (20, 10) the taker starts at (18, 10) and the opponent at (22,
    // 10), each looking at the other.
    Taker->Teleport(Arena.LeopardTile - FIntPoint(DuellistOffset, 0), EJIDir::Right);
    Opponent->Teleport(Arena.LeopardTile + FIntPoint(DuellistOffset, 0), EJIDir::Left);

    GS->DuelWalls = Arena.RingWallTiles;
    GS->OnRep_DuelWalls();
    GS->DuelUntil = T + DuelSeconds;
    // Set although nobody froze; SnowKnock does the same, so this time covers more than freezes.
    LastFreezeAt = T;
    SystemMessage(FString::Printf("DUEL! %s vs %s - %d seconds in the ring!", *Taker->DisplayName,
                                  *Opponent->DisplayName, static_cast<int32>(DuelSeconds)));
    if (!Tossed.IsEmpty())
        SystemMessage(FString::Printf("Tossed out of the ring: %s.", *FString::Join(Tossed, ", ")));
}

// Can be called with no duel running, and twice in a row when EndRound goes on to EndMatch. The
// walls are published only if there were some to remove.
void AJIGameMode::EndDuel() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->DuelUntil = 0.f;
    DuellistA = nullptr;
    DuellistB = nullptr;
    if (!GS->DuelWalls.IsEmpty()) {
        GS->DuelWalls.Empty();
        GS->OnRep_DuelWalls();
    }
}

// The clock decides first, so the answer turns false when the time is up, even before EndDuel has
// cleared the pair. The null check matters because an empty duellist pointer would otherwise equal
// a null actor.
bool AJIGameMode::IsDuelling(const AActor* Actor) const {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !Actor || GS->DuelUntil <= Now()) return false;
    return DuellistA.Get() == Actor || DuellistB.Get() == Actor;
}

// Breadth-first search, so the result is the fewest steps away from Start. If no cell qualifies it
// returns Start, and the caller's move then ends on the tile where it began.
FIntPoint AJIGameMode::FindFreeCellNear(const TSet<FIntPoint>& Avoid, FIntPoint Start,
                                        const AActor* Mover) const {
    TSet<FIntPoint> Seen;
    std::queue<FIntPoint> Open;
    Seen.Add(Start);
    Open.push(Start);
    while (!Open.empty()) {
        const FIntPoint Cell = Open.front();
        Open.pop();
        if (!Avoid.Contains(Cell) && IsCellFree(Cell, Mover) && TileKind(Cell) != EJITileKind::Ice)
            return Cell;
        for (const EJIDir Dir : JIAllDirs) {
            const FIntPoint Next = Cell + DirDelta(Dir);
            // Only the kind of tile blocks the search. Avoided, occupied and icy cells are still
            // crossed, which is how a penguin deep inside the ring finds a cell outside it. Seen
            // keeps a tile from being queued twice.
            if (Seen.Contains(Next) || !IsWalkableKind(TileKind(Next))) continue;
            Seen.Add(Next);
            Open.push(Next);
        }
    }
    return Start;
}
