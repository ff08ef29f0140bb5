/*
 * Stores one material pointer per slot and makes dynamic instances on demand, reading the slot
 * through the virtual GetMaterial and writing it back through SetMaterial.
 */
#include "engine/world/PrimitiveComponent.h"

UMaterialInterface* UPrimitiveComponent::GetMaterial(int32 ElementIndex) const {
    return OverrideMaterials.IsValidIndex(ElementIndex) ? OverrideMaterials[ElementIndex] : nullptr;
}

void UPrimitiveComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material) {
    if (ElementIndex < 0) return;
    // Setting slot 3 on a list of one entry grows the list to four.
    if (ElementIndex >= OverrideMaterials.Num()) OverrideMaterials.SetNum(ElementIndex + 1);
    OverrideMaterials[ElementIndex] = Material;
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateDynamicMaterialInstance(int32 ElementIndex,
                                                                            UMaterialInterface* SourceMaterial,
                                                                            const FName& OptionalName) {
    if (ElementIndex < 0) return nullptr;
    UMaterialInterface* Parent = SourceMaterial ? SourceMaterial : GetMaterial(ElementIndex);
    // An instance already on the slot is reused, so repeated calls share it; passing
    // SourceMaterial makes a new one even when that is itself dynamic.
    if (UMaterialInstanceDynamic* Existing = Cast<UMaterialInstanceDynamic>(Parent); Existing && !SourceMaterial)
        return Existing;
    UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(Parent, this, OptionalName);
    SetMaterial(ElementIndex, MID);
    return MID;
}
