/*
 * Keeps the instance transforms relative to the component and converts at the boundary when a
 * caller works in world space. Adding, removing and updating an instance raise RenderStateVersion,
 * which tells a renderer to upload again.
 */
#include "engine/world/InstancedStaticMeshComponent.h"

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace) {
    ++RenderStateVersion;
    return Instances.Add(bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform())
                                     : InstanceTransform);
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& Transforms,
                                                          bool bShouldReturnIndices, bool bWorldSpace) {
    TArray<int32> Indices;
    for (const FTransform& T : Transforms) {
        const int32 I = AddInstance(T, bWorldSpace);
        if (bShouldReturnIndices) Indices.Add(I);
    }
    return Indices;
}

// An invalid index changes nothing, not even the version.
bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex) {
    if (!Instances.IsValidIndex(InstanceIndex)) return false;
    Instances.RemoveAt(InstanceIndex);
    ++RenderStateVersion;
    return true;
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutTransform,
                                                         bool bWorldSpace) const {
    if (!Instances.IsValidIndex(InstanceIndex)) return false;
    // Undoes the conversion made by AddInstance: with an unrotated, unscaled component at X = 100,
    // world X = 130 is stored as 30 and read back as 130.
    OutTransform = bWorldSpace ? Instances[InstanceIndex] * GetComponentTransform() : Instances[InstanceIndex];
    return true;
}

// The two unnamed flags have no effect; a successful update raises the version regardless.
bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewTransform,
                                                            bool bWorldSpace, bool, bool) {
    if (!Instances.IsValidIndex(InstanceIndex)) return false;
    Instances[InstanceIndex] =
        bWorldSpace ? NewTransform.GetRelativeTransform(GetComponentTransform()) : NewTransform;
    ++RenderStateVersion;
    return true;
}
