// "Cannon Cove": every 10 s each cannon of the arena lobs one shell, mostly near an unfrozen penguin.
// A shell is an unplaced bomb record, so the ordinary due-bomb step blows it up.
#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

namespace {
constexpr int32 CannonArena = 1;
constexpr int32 CannonZone = CannonArena + 1;  // grid 0 is the lobby
constexpr float CannonEvery = 10.f;
constexpr float ShellFlight = 1.1f;
constexpr float ShellFuse = 1.2f;
constexpr int32 ShellRange = 2;
constexpr float AimedShare = 0.65f;
constexpr int32 AimSpread = 2;
constexpr int32 TargetTries = 40;

// An inside cell of one axis: leaves out the first and last row or column.
int32 InsideOffset(int32 Size) { return Size > 2 ? FMath::RandPick(Size - 2) : 0; }
}  // namespace

void AJIGameMode::FireCannons() {
    AJIGameState* GS = GetJIGameState();
    AJIWorld* W = GetArenaWorld();
    if (!GS || !W) return;
    const float T = Now();
    if (W->Layouts.IsValidIndex(CannonArena)) {
        const TArray<FIntPoint> Cannons = W->Layouts[CannonArena].Cannons;
        for (int32 J = 0; J < Cannons.Num(); ++J) {
            FJIBombRecord Shell;
            Shell.Id = NextBombId++;
            Shell.Tile = ChooseCannonTarget();
            Shell.ExplodeAt = T + ShellFlight + ShellFuse;
            Shell.Range = ShellRange;
            Shell.bPlaced = false;
            // Added before the next target is chosen, so one volley never hits a tile twice.
            Bombs.Add(Shell);
            GS->MulticastFire(Shell.Id, J, Shell.Tile, ShellFlight, ShellFuse);
        }
    }
    GS->NextCannonAt = T + CannonEvery;
}

FIntPoint AJIGameMode::ChooseCannonTarget() {
    const AJIWorld* W = GetArenaWorld();
    if (!W || !W->Layouts.IsValidIndex(CannonArena)) return FIntPoint();
    const FJIArenaLayout& Arena = W->Layouts[CannonArena];

    TArray<const AJIPenguin*> Candidates;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (const AJIPenguin* P = Entry.Get(); P && !P->bFrozen) Candidates.Add(P);

    for (int32 Try = 0; Try < TargetTries; ++Try) {
        FIntPoint Cell;
        if (!Candidates.IsEmpty() && FMath::RandUnit() < AimedShare) {
            const AJIPenguin* P = Candidates[FMath::RandPick(Candidates.Num())];
            const int32 DX = FMath::RandPick(2 * AimSpread + 1) - AimSpread;
            const int32 DY = FMath::RandPick(2 * AimSpread + 1) - AimSpread;
            Cell = P->Tile + FIntPoint(DX, DY);
        } else {
            const int32 X = Arena.Origin.X + 1 + InsideOffset(Arena.Size.X);
            const int32 Y = Arena.Origin.Y + 1 + InsideOffset(Arena.Size.Y);
            Cell = FIntPoint(X, Y);
        }
        if (!IsWalkableKind(TileKind(Cell)) || W->ZoneOf(Cell) != CannonZone) continue;
        if (Bombs.ContainsByPredicate([Cell](const FJIBombRecord& B) { return B.Tile == Cell; })) continue;
        return Cell;
    }
    return Arena.Origin + FIntPoint(Arena.Size.X / 2, Arena.Size.Y / 2);
}
