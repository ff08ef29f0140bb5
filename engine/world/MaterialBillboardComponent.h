// Camera-facing quads, each with a material and a size (world units unless in screen space).
#pragma once

#include "engine/world/PrimitiveComponent.h"

// Keeps an ordered list of sprites in which an element's position doubles as its material index.
// AddElement appends to the list, and the material methods override the base class's, so code that
// handles primitives in general can read or replace a sprite's material by that index.
class UCurveFloat;

struct FMaterialSpriteElement {
    UMaterialInterface* Material = nullptr;
    bool bSizeIsInScreenSpace = false;
    float BaseSizeX = 32.f;
    float BaseSizeY = 32.f;
};

class UMaterialBillboardComponent : public UPrimitiveComponent {
    DECLARE_CLASS(UMaterialBillboardComponent, UPrimitiveComponent)
public:
    // Sprites cast no shadow and take part in no collision.
    UMaterialBillboardComponent() {
        CastShadow = false;
        CollisionEnabled = ECollisionEnabled::NoCollision;
    }

    void AddElement(UMaterialInterface* Material, UCurveFloat* DistanceToOpacityCurve,
                    bool bSizeIsInScreenSpace, float BaseSizeX, float BaseSizeY,
                    UCurveFloat* DistanceToSizeCurve) {
        Elements.Add(FMaterialSpriteElement{Material, bSizeIsInScreenSpace, BaseSizeX, BaseSizeY});
    }
    int32 GetNumMaterials() const override { return Elements.Num(); }
    // An index outside the list gives null, as does a sprite with no material: with two elements,
    // index 2 is already out.
    UMaterialInterface* GetMaterial(int32 Index) const override {
        return Elements.IsValidIndex(Index) ? Elements[Index].Material : nullptr;
    }
    void SetMaterial(int32 Index, UMaterialInterface* Material) override {
        // An index outside the list is ignored; it does not grow the list.
        if (Elements.IsValidIndex(Index)) Elements[Index].Material = Material;
    }

    TArray<FMaterialSpriteElement> Elements;
};
