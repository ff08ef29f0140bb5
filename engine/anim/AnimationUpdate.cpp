/*
 * Ticks all chosen meshes before evaluating any, so an instance that reads another mesh's bones
 * while ticking sees the last evaluated pose, whatever the order of the list.
 */
#include "engine/anim/AnimationUpdate.h"

#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/World.h"

void FAnimationUpdate::UpdateWorld(UWorld* World, float DeltaSeconds) {
    if (!World || !World->IsRendering()) return;
    // Only skeletal meshes add themselves to the world's animated components.
    static thread_local TArray<USkeletalMeshComponent*> Meshes;
    // The loops walk this copy, so an update may change the world's own list.
    Meshes.Reset();
    for (UActorComponent* C : World->GetAnimatedComponents())
        if (C->IsRegistered() && !C->IsPendingKill() && C->IsComponentTickEnabled())
            Meshes.Add(static_cast<USkeletalMeshComponent*>(C));
    for (USkeletalMeshComponent* Mesh : Meshes) Mesh->TickAnimation(DeltaSeconds);
    for (USkeletalMeshComponent* Mesh : Meshes) Mesh->EvaluatePose();
}
