/*
 * Registers the replicated game state with its world and answers what time the host has.
 */
#include "engine/world/GameStateBase.h"

#include "engine/world/World.h"

AGameStateBase::AGameStateBase() {
    bReplicates = true;
    bAlwaysRelevant = true;
}

void AGameStateBase::PostInitializeComponents() {
    Super::PostInitializeComponents();
    if (UWorld* W = GetWorld()) W->SetGameState(this);
}

double AGameStateBase::GetServerWorldTimeSeconds() const {
    const UWorld* W = GetWorld();
    if (!W) return 0.0;
    if (W->GetNetMode() != NM_Client) return W->GetTimeSeconds();
    // With local time 12.0 and a delta of 3.5, a client reports 15.5.
    return W->GetTimeSeconds() + ServerWorldTimeSecondsDelta;
}
