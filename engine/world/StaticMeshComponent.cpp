/*
 * Answers material and bounds queries for a component, putting its own materials before those its
 * mesh supplies.
 */
#include "engine/world/StaticMeshComponent.h"

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh) {
    if (NewMesh == StaticMesh) return false;
    StaticMesh = NewMesh;
    return true;
}

int32 UStaticMeshComponent::GetNumMaterials() const {
    const int32 FromMesh = StaticMesh ? StaticMesh->GetNumMaterials() : 0;
    // The larger count wins, so neither list is cut short: 2 slots on the mesh and 3 in the base
    // class give 3.
    return std::max(FromMesh, UPrimitiveComponent::GetNumMaterials());
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(int32 ElementIndex) const {
    if (UMaterialInterface* Override = UPrimitiveComponent::GetMaterial(ElementIndex)) return Override;
    return StaticMesh ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

FBox UStaticMeshComponent::GetWorldBounds() const {
    if (!StaticMesh || !StaticMesh->Bounds.bIsValid) return FBox();
    return StaticMesh->Bounds.TransformBy(GetComponentTransform());
}
