// What a machine can tell about play over its network: on an owning client, how often the server
// corrected its prediction and how far the penguin was snapped back; on every machine, one line with
// each penguin's tile whenever all of them have stood still for a while, so that the views of the
// host and of every client can be compared.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"

namespace {
// No tile changed for this long: every move, slide and correction has arrived everywhere.
constexpr float RestSeconds = 2.f;
constexpr float RestCheckSeconds = 0.5f;
// The server corrects an owner to the cell it last accepted, a few predicted steps back at most.
constexpr int32 RecentCellCount = 8;
}  // namespace

void AJIPenguin::NoteRecentCell(FIntPoint Cell) {
    if (!RecentCells.IsEmpty() && RecentCells.Last() == Cell) return;
    if (RecentCells.Num() == RecentCellCount) RecentCells.RemoveAt(0);
    RecentCells.Add(Cell);
}

void AJIPenguin::NoteCorrection(const FJIMoveState& M) {
    // A correction snaps the owner back to a cell it stood on a moment ago; the game's own teleports
    // (a spawn, a match start, going away) take it somewhere new, and slides are not snaps.
    const bool bCorrection =
        bPredReady && M.Kind == EJIMoveKind::Teleport && M.To != PredTile && RecentCells.Contains(M.To);
    if (bPredReady) NoteRecentCell(PredTile);
    NoteRecentCell(M.To);
    if (!bCorrection) return;
    ++PredCorrections;
    const FVector Drawn = GetActorLocation();
    const FVector Cell(M.To.X * 100.0, M.To.Y * 100.0, Drawn.Z);
    PredWorstSnap = std::max(PredWorstSnap, static_cast<float>((Drawn - Cell).Size()));
}

void AJIPenguin::TrackRest(float NowTime) {
    if (Tile != RestTile) {
        RestTile = Tile;
        TileChangedAt = NowTime;
        bRestReported = false;
        if (IsPredictingOwner()) NoteRecentCell(Tile);
    }
    if (IsPredictingOwner() && PredFiguresSince < 0.f) PredFiguresSince = NowTime;
    if (bRestReported || NowTime - TileChangedAt < RestSeconds || NowTime < NextRestCheckAt) return;
    NextRestCheckAt = NowTime + RestCheckSeconds;
    const AJIGameState* GS = GetWorld() ? Cast<AJIGameState>(GetWorld()->GetGameState()) : nullptr;
    if (!GS) return;
    // Read in place: most checks find a penguin that moved lately, and the line needs a copy only
    // once all stand still.
    for (const AJIPenguin* P : GetWorld()->ActorsOf<AJIPenguin>())
        if (NowTime - P->TileChangedAt < RestSeconds) return;
    TArray<AJIPenguin*> All;
    GS->GetPenguins(All);
    std::sort(All.begin(), All.end(),
              [](const AJIPenguin* A, const AJIPenguin* B) { return A->DisplayName < B->DisplayName; });
    FString Line = "Penguins at rest:";
    const AJIPenguin* Owner = nullptr;
    for (AJIPenguin* P : All) {
        Line += FString::Printf(" %s %d,%d;", *P->DisplayName, P->Tile.X, P->Tile.Y);
        P->bRestReported = true;
        if (P->IsPredictingOwner()) Owner = P;
    }
    UE_LOG(LogJIGame, Display, "%s", *Line);
    if (!Owner) return;
    const float Span = NowTime - Owner->PredFiguresSince;
    UE_LOG(LogJIGame, Display,
           "Prediction of %s: %d corrections in %.0f s (%.1f a minute), worst rubber band %.0f units",
           *Owner->DisplayName, Owner->PredCorrections, Span,
           Span > 0.f ? Owner->PredCorrections * 60.f / Span : 0.f, Owner->PredWorstSnap);
}
