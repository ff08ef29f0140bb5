// A component that draws one static mesh with a material per slot.
#pragma once

#include "engine/world/PrimitiveComponent.h"
#include "engine/world/StaticMesh.h"

class UStaticMeshComponent : public UPrimitiveComponent {
    DECLARE_CLASS(UStaticMeshComponent, UPrimitiveComponent)
public:
    UStaticMeshComponent() = default;

    // Returns false when the mesh was already set.
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);
    UStaticMesh* GetStaticMesh() const { return StaticMesh; }

    int32 GetNumMaterials() const override;
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
    // The mesh's bounds placed by the component's world transform; invalid without a mesh.
    FBox GetWorldBounds() const;

private:
    UStaticMesh* StaticMesh = nullptr;
};
