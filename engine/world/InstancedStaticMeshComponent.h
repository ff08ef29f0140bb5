// One mesh drawn at many transforms (relative to the component unless world space is asked for).
#pragma once

#include "engine/world/StaticMeshComponent.h"

class UInstancedStaticMeshComponent : public UStaticMeshComponent {
    DECLARE_CLASS(UInstancedStaticMeshComponent, UStaticMeshComponent)
public:
    UInstancedStaticMeshComponent() = default;

    int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    TArray<int32> AddInstances(const TArray<FTransform>& Transforms, bool bShouldReturnIndices,
                               bool bWorldSpace = false);
    bool RemoveInstance(int32 InstanceIndex);
    void ClearInstances() { Instances.Empty(); }
    int32 GetInstanceCount() const { return Instances.Num(); }
    bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutTransform, bool bWorldSpace = false) const;
    bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewTransform, bool bWorldSpace = false,
                                 bool bMarkRenderStateDirty = false, bool bTeleport = false);
    void MarkRenderStateDirty() { ++RenderStateVersion; }
    // Grows on every change, so a renderer can tell when to upload the instances again.
    uint64 GetRenderStateVersion() const { return RenderStateVersion; }
    const TArray<FTransform>& GetInstances() const { return Instances; }

private:
    TArray<FTransform> Instances;
    uint64 RenderStateVersion = 0;
};
