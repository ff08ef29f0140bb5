/*
 * Carries an actor into play, keeps its ticking components in order and forwards placement to the
 * root component. Without a world, the net mode reads as standalone and the game instance as null.
 * Without a root, location and rotation read as zero and scale as one, while the setters change
 * nothing.
 */
#include "engine/world/Actor.h"

#include "engine/world/World.h"

AActor::AActor() : World(UWorld::GetSpawningWorld()) {}

AActor::~AActor() = default;

UGameInstance* AActor::GetGameInstance() const { return World ? World->GetGameInstance() : nullptr; }

void AActor::PostInitializeComponents() { bActorInitialized = true; }

void AActor::BeginPlay() {
    // Set before the loop, so a component registered from another's BeginPlay starts at once in
    // RegisterComponent; the HasBegunPlay test below then keeps it from starting twice.
    bActorHasBegunPlay = true;
    // Walks a copy, since a component's BeginPlay may create or destroy components and so change
    // OwnedComponents.
    for (UActorComponent* C : TArray<UActorComponent*>(OwnedComponents))
        if (C->IsRegistered() && !C->HasBegunPlay()) C->BeginPlay();
}

void AActor::EndPlay(EEndPlayReason Reason) {}

void AActor::AddTickingComponent(UActorComponent* Component) {
    if (TickingComponents.Contains(Component)) return;
    // Scans back from the end to keep ascending unique ids: with 3, 5, 9 listed, adding 7 passes
    // 9, stops at 5 and inserts at index 2.
    int32 At = TickingComponents.Num();
    while (At > 0 && TickingComponents[At - 1]->GetUniqueID() > Component->GetUniqueID()) --At;
    TickingComponents.Insert(Component, At);
    if (World) World->AddTickingActor(this);
}

bool AActor::Destroy() {
    // A repeated call succeeds without running the world's destruction again.
    if (IsPendingKill()) return true;
    if (World) return World->DestroyActor(this);
    MarkPendingKill();
    return true;
}

ENetMode AActor::GetNetMode() const { return World ? World->GetNetMode() : NM_Standalone; }

// Climbs the owner chain to its last actor; an actor without an owner returns itself. The chain
// must not loop, or the climb would not end.
AActor* AActor::GetNetOwner() const {
    const AActor* Top = this;
    while (AActor* Next = Top->GetOwner()) Top = Next;
    return const_cast<AActor*>(Top);
}

FVector AActor::GetActorLocation() const {
    return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector();
}
FRotator AActor::GetActorRotation() const {
    return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator();
}
FQuat AActor::GetActorQuat() const {
    return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity();
}
FVector AActor::GetActorScale3D() const {
    return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector();
}
FTransform AActor::GetActorTransform() const {
    return RootComponent ? RootComponent->GetComponentTransform() : FTransform();
}
FVector AActor::GetActorForwardVector() const {
    return GetActorQuat().RotateVector(FVector::ForwardVector());
}
FVector AActor::GetActorRightVector() const { return GetActorQuat().RotateVector(FVector::RightVector()); }

bool AActor::SetActorLocation(const FVector& NewLocation) {
    if (!RootComponent) return false;
    RootComponent->SetWorldLocation(NewLocation);
    return true;
}
bool AActor::SetActorRotation(const FRotator& NewRotation) {
    if (!RootComponent) return false;
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}
bool AActor::SetActorRotation(const FQuat& NewRotation) {
    if (!RootComponent) return false;
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}
bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation) {
    if (!RootComponent) return false;
    RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation);
    return true;
}
bool AActor::SetActorTransform(const FTransform& NewTransform) {
    if (!RootComponent) return false;
    RootComponent->SetWorldTransform(NewTransform);
    return true;
}
void AActor::SetActorScale3D(const FVector& NewScale) {
    if (RootComponent) RootComponent->SetWorldScale3D(NewScale);
}
