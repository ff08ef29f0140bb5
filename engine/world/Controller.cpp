/*
 * Pairs a controller with a pawn, releasing both sides' earlier partners before the new link is
 * made.
 */
#include "engine/world/Controller.h"

#include "engine/world/PlayerController.h"

void AController::Possess(APawn* InPawn) {
    if (!IsValid(InPawn)) return;
    if (GetPawn() == InPawn) return;
    if (GetPawn()) UnPossess();
    // The pawn may still name this controller although Pawn is empty; it then needs no release.
    if (AController* Previous = InPawn->GetController(); Previous && Previous != this) Previous->UnPossess();
    OnPossess(InPawn);
}

void AController::UnPossess() {
    if (!GetPawn()) return;
    OnUnPossess();
}

void AController::OnPossess(APawn* InPawn) {
    Pawn = InPawn;
    InPawn->PossessedBy(this);
}

void AController::OnUnPossess() {
    APawn* Old = GetPawn();
    // Cleared before the pawn is told, so GetPawn already reads null inside UnPossessed.
    Pawn.Reset();
    if (Old) Old->UnPossessed();
}

bool AController::IsLocalController() const {
    // A non-player controller is local wherever it has authority (the host's AI).
    return HasAuthority() && GetNetMode() != NM_Client;
}

bool AController::IsPlayerController() const { return Cast<APlayerController>(this) != nullptr; }
