// Components that draw something: materials per slot, shadows, collision settings (data only).
#pragma once

#include "engine/world/Material.h"
#include "engine/world/SceneComponent.h"

namespace ECollisionEnabled {
enum Type : uint8 { NoCollision, QueryOnly, PhysicsOnly, QueryAndPhysics };
}

class UPrimitiveComponent : public USceneComponent {
    DECLARE_CLASS(UPrimitiveComponent, USceneComponent)
public:
    UPrimitiveComponent() = default;

    virtual int32 GetNumMaterials() const { return OverrideMaterials.Num(); }
    // The override on the slot, else the mesh's own material; null when neither exists.
    virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const;
    virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
    // A dynamic instance of the slot's material (or of SourceMaterial), set on the slot and returned.
    // A slot beyond the mesh's count still gets its instance, so callers never see null.
    UMaterialInstanceDynamic* CreateDynamicMaterialInstance(int32 ElementIndex,
                                                           UMaterialInterface* SourceMaterial = nullptr,
                                                           const FName& OptionalName = FName());
    // Drawn over the component's own materials (an overlay pass).
    void SetOverlayMaterial(UMaterialInterface* Material) {
        if (Material == OverlayMaterial) return;
        OverlayMaterial = Material;
        NoteChanged();
    }
    UMaterialInterface* GetOverlayMaterial() const { return OverlayMaterial; }

    void SetCastShadow(bool b) { CastShadow = b; }
    void SetCollisionEnabled(ECollisionEnabled::Type Type) { CollisionEnabled = Type; }
    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    void SetGenerateOverlapEvents(bool b) { bGenerateOverlapEvents = b; }
    void SetRenderCustomDepth(bool b) { bRenderCustomDepth = b; }
    // Grows the bounds used for culling (a mesh whose pose leaves its rest bounds).
    void SetBoundsScale(float Scale) { BoundsScale = Scale; }
    float BoundsScale = 1.f;
    // The renderer draws this component only when it is the owner's view (hats of the local player...).
    bool bOnlyOwnerSee = false;
    bool bOwnerNoSee = false;
    bool CastShadow = true;
    bool bGenerateOverlapEvents = false;
    bool bRenderCustomDepth = false;
    float TranslucencySortPriority = 0.f;
    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;

protected:
    TArray<UMaterialInterface*> OverrideMaterials;
    UMaterialInterface* OverlayMaterial = nullptr;
};
