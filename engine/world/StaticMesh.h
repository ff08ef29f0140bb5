// Static meshes as data: bounds, material slots and the basic shapes a stand-in is built from.
#pragma once

#include "engine/core/Math.h"
#include "engine/world/Object.h"

class UMaterialInterface;

enum class EBasicShape : uint8 { Cube, Sphere, Cylinder, Plane, Cone };

// One basic shape of a mesh, placed in the mesh's own space; each shape is 100 units, centred.
struct FMeshShapePart {
    EBasicShape Shape = EBasicShape::Cube;
    FTransform Transform;
    int32 MaterialSlot = 0;
};

struct FStaticMaterial {
    FName SlotName;
    UMaterialInterface* Material = nullptr;
};

class UStaticMesh : public UObject {
    DECLARE_CLASS(UStaticMesh, UObject)
public:
    UStaticMesh() = default;

    FBox GetBoundingBox() const { return Bounds; }
    int32 GetNumMaterials() const { return StaticMaterials.Num(); }
    UMaterialInterface* GetMaterial(int32 Slot) const {
        return StaticMaterials.IsValidIndex(Slot) ? StaticMaterials[Slot].Material : nullptr;
    }
    // Sets the bounds to the union of the parts (each a 100-unit shape).
    void ComputeBoundsFromParts();

    FBox Bounds;
    TArray<FStaticMaterial> StaticMaterials;
    TArray<FMeshShapePart> Parts;
};
