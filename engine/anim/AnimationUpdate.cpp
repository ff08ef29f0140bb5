#include "engine/anim/AnimationUpdate.h"

#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/World.h"

void FAnimationUpdate::UpdateWorld(UWorld* World, float DeltaSeconds) {
    if (!World) return;
    TArray<USkeletalMeshComponent*> Meshes;
    for (AActor* Actor : TActorRange<AActor>(World))
        for (USkeletalMeshComponent* Mesh : Actor->GetComponents<USkeletalMeshComponent>())
            if (Mesh->IsRegistered() && !Mesh->IsPendingKill() && Mesh->IsComponentTickEnabled())
                Meshes.Add(Mesh);
    for (USkeletalMeshComponent* Mesh : Meshes) Mesh->TickAnimation(DeltaSeconds);
    for (USkeletalMeshComponent* Mesh : Meshes) Mesh->EvaluatePose();
}
