#include "engine/world/Material.h"

namespace {
template <class V>
bool FindIn(const TMap<FName, V>& Map, const FName& Name, V& Out) {
    if (const V* Found = Map.Find(Name)) {
        Out = *Found;
        return true;
    }
    return false;
}
}  // namespace

bool UMaterialInterface::GetVectorParameterValue(const FName& Name, FLinearColor& Out) const {
    return FindIn(VectorParameters, Name, Out);
}
bool UMaterialInterface::GetScalarParameterValue(const FName& Name, float& Out) const {
    return FindIn(ScalarParameters, Name, Out);
}
bool UMaterialInterface::GetTextureParameterValue(const FName& Name, UTexture*& Out) const {
    return FindIn(TextureParameters, Name, Out);
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* Parent, UObject* Outer,
                                                           const FName& Name) {
    UMaterialInstanceDynamic* MID = NewObject<UMaterialInstanceDynamic>(Outer, Name);
    MID->Parent = IsValid(Parent) ? Parent : nullptr;
    return MID;
}

bool UMaterialInstanceDynamic::GetVectorParameterValue(const FName& Name, FLinearColor& Out) const {
    return FindIn(VectorParameters, Name, Out) || (Parent && Parent->GetVectorParameterValue(Name, Out));
}
bool UMaterialInstanceDynamic::GetScalarParameterValue(const FName& Name, float& Out) const {
    return FindIn(ScalarParameters, Name, Out) || (Parent && Parent->GetScalarParameterValue(Name, Out));
}
bool UMaterialInstanceDynamic::GetTextureParameterValue(const FName& Name, UTexture*& Out) const {
    return FindIn(TextureParameters, Name, Out) || (Parent && Parent->GetTextureParameterValue(Name, Out));
}
