/*
 * Answers who controls a pawn, and keeps its controller link, owner and network role in step as
 * possession starts and ends. The controller is held weakly, so once it is destroyed both queries
 * return false.
 */
#include "engine/world/Pawn.h"

#include "engine/world/Controller.h"
#include "engine/world/PlayerController.h"

bool APawn::IsLocallyControlled() const {
    const AController* C = GetController();
    return C && C->IsLocalController();
}

bool APawn::IsPlayerControlled() const {
    const AController* C = GetController();
    return C && C->IsPlayerController();
}

void APawn::PossessedBy(AController* NewController) {
    Controller = NewController;
    SetOwner(NewController);
    // The owning player's pawn is driven from its machine.
    if (GetNetMode() != NM_Client && NewController && NewController->IsPlayerController() &&
        !NewController->IsLocalController())
        SetAutonomousProxy(true);
}

void APawn::UnPossessed() {
    Controller.Reset();
    SetOwner(nullptr);
    if (GetRemoteRole() == ROLE_AutonomousProxy) SetAutonomousProxy(false);
}

void APawn::EndPlay(EEndPlayReason Reason) {
    // The GetPawn check leaves alone a controller that has already moved on to another pawn.
    if (AController* C = GetController(); C && Reason == EEndPlayReason::Destroyed && C->GetPawn() == this)
        C->UnPossess();
    Super::EndPlay(Reason);
}
