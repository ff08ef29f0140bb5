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
}  // namespace

void AJIPenguin::NoteCorrection(const FJIMoveState& M) {
    // A correction snaps the owner to a cell it did not predict; moves the server makes by itself
    // (slides while knocked down) are not corrections.
    if (!bPredReady || M.Kind != EJIMoveKind::Teleport || M.To == PredTile) return;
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
    }
    if (PredFiguresSince < 0.f && IsPredictingOwner()) PredFiguresSince = NowTime;
    if (bRestReported || NowTime - TileChangedAt < RestSeconds || NowTime < NextRestCheckAt) return;
    NextRestCheckAt = NowTime + RestCheckSeconds;
    const AJIGameState* GS = GetWorld() ? Cast<AJIGameState>(GetWorld()->GetGameState()) : nullptr;
    if (!GS) return;
    TArray<AJIPenguin*> All;
    GS->GetPenguins(All);
    for (const AJIPenguin* P : All)
        if (NowTime - P->TileChangedAt < RestSeconds) return;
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
