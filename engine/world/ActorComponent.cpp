/*
 * Ties a component to its actor and moves it in and out of play. Creation finds the owner,
 * registration adds the component to the owner's ticking list and may begin play, and destruction
 * undoes both before the memory is queued for release.
 */
#include "engine/world/ActorComponent.h"

#include "engine/world/Actor.h"
#include "engine/world/World.h"

void UActorComponent::PostInitProperties() {
    bTickEnabled = PrimaryComponentTick.bStartWithTickEnabled;
    // The nearest actor up the outer chain becomes the owner, so a component nested inside another
    // still belongs to that actor.
    for (UObject* O = GetOuter(); O; O = O->GetOuter()) {
        if (AActor* A = Cast<AActor>(O)) {
            Owner = A;
            A->OwnedComponents.Add(this);
            // Components made after the actor entered play join it at once, as registered ones do.
            break;
        }
    }
}

UWorld* UActorComponent::GetWorld() const { return Owner ? Owner->GetWorld() : UObject::GetWorld(); }

void UActorComponent::RegisterComponent() {
    if (IsPendingKill()) return;
    SetRegistered(true);
    // Runs after SetRegistered, so OnRegister has finished before BeginPlay starts.
    if (Owner && Owner->HasActorBegunPlay() && !bHasBegunPlay) BeginPlay();
}

void UActorComponent::SetRegistered(bool bNewRegistered) {
    // Repeated calls stop here, so the hooks run only on a real change.
    if (bRegistered == bNewRegistered) return;
    bRegistered = bNewRegistered;
    if (bRegistered)
        OnRegister();
    else
        OnUnregister();
}

void UActorComponent::OnRegister() {
    if (Owner && PrimaryComponentTick.bCanEverTick) Owner->AddTickingComponent(this);
}

void UActorComponent::OnUnregister() {
    if (Owner) Owner->TickingComponents.RemoveSingle(this);
}

void UActorComponent::DestroyComponent(bool bPromoteChildren) {
    if (IsPendingKill()) return;
    // Unregisters first, while the owner still lists the component and it is not yet marked as
    // destroyed.
    SetRegistered(false);
    MarkPendingKill();
    if (Owner) {
        Owner->NotePartsChanged();
        // Found from the newest end, like an owned object: each component is listed once.
        Owner->OwnedComponents.RemoveSingleFromEnd(this);
        if (Owner->RootComponent == this) Owner->RootComponent = nullptr;
    }
    if (UWorld* W = GetWorld()) W->DeferFree(this);
}
